// The picture of any frame of a run, drawn by replaying the run: a replay
// process of the run's own (ReplayProcess.h) runs its kept scenario and
// plug-in up to that frame and draws that frame's picture alone, the same bytes
// the run itself writes for it. The last pictures drawn are kept.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "sim/run/ReplayKit.h"
#include "sim/view/ReplayQueue.h"

namespace sim::view {

class FramePictures {
 public:
  // Starts the run's replay process with `simulator`; its log and the pictures
  // on their way go in `scratch`, which must exist. Throws std::runtime_error
  // when the process cannot be started.
  FramePictures(const std::filesystem::path& simulator, const ReplayKit& kit,
                std::filesystem::path scratch, ReplayQueue& queue);
  // Ends the replay process and its workers, and waits for it.
  ~FramePictures();
  FramePictures(const FramePictures&) = delete;
  FramePictures& operator=(const FramePictures&) = delete;

  // The PNG file's bytes, for the client on socket `client` (-1: none), whose
  // replay is given up once the client has gone. Throws PictureRefused when the
  // queue refuses it or it is given up, std::runtime_error with the replay's
  // own one-line error when it fails.
  std::string Picture(std::uint64_t frame, int client = -1);
  // Ends the replay process and every worker of it at once; later pictures fail.
  void EndReplays();

 private:
  std::string Replay(std::uint64_t frame, int client) const;
  std::string LastLogLine() const;

  static constexpr std::size_t kept = 64;
  std::filesystem::path scratch_;
  ReplayQueue& queue_;
  int requests_ = -1;
  pid_t replays_ = -1;
  std::once_flag ended_;
  std::mutex mutex_;
  std::list<std::uint64_t> recent_;  // most recent first
  std::unordered_map<std::uint64_t, std::pair<std::string, std::list<std::uint64_t>::iterator>>
      pictures_;
};

}  // namespace sim::view
