// The picture of any frame of a run, drawn by replaying the run in a child
// process: the simulator given runs the run's own kept scenario and plug-in up
// to that frame with the trace off and writes that frame's picture alone, the
// same bytes the run itself writes for it. One plug-in per process; the last
// pictures drawn are kept.
#pragma once

#include <cstdint>
#include <filesystem>
#include <list>
#include <mutex>
#include <string>
#include <unordered_map>

#include "sim/run/ReplayKit.h"

namespace sim::view {

class FramePictures {
 public:
  FramePictures(std::filesystem::path simulator, ReplayKit kit);

  // The PNG file's bytes. Throws std::runtime_error with the replay's own
  // one-line error when it fails. One replay at a time; callers wait their turn.
  std::string Picture(std::uint64_t frame);

 private:
  std::string Replay(std::uint64_t frame) const;

  static constexpr std::size_t kept = 64;
  std::filesystem::path simulator_;
  ReplayKit kit_;
  std::mutex mutex_;
  std::list<std::uint64_t> recent_;  // most recent first
  std::unordered_map<std::uint64_t, std::pair<std::string, std::list<std::uint64_t>::iterator>>
      pictures_;
};

}  // namespace sim::view
