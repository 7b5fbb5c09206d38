// The trace on disk: written under a temporary name and renamed to its own
// only when the run is complete, so that a broken run leaves no trace behind.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "sim/trace/ZstdFrames.h"

namespace sim {

class TraceFile {
 public:
  // Throws std::runtime_error naming the file when it cannot be created.
  // A compressed trace is a sequence of zstd frames (sim/trace/ZstdFrames.h).
  explicit TraceFile(std::filesystem::path path, bool compressed = false);
  // Removes the temporary file unless Commit ran.
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  void WriteLine(const std::string& line);
  // Called after each trace frame's last line: where a compressed trace may
  // start a new zstd frame.
  void EndOfTraceFrame();
  // Closes the file and gives it its name; throws std::runtime_error on failure.
  void Commit();

  static std::filesystem::path TemporaryPath(const std::filesystem::path& path);

 private:
  std::filesystem::path path_;
  std::filesystem::path temporary_;
  std::ofstream out_;
  std::unique_ptr<ZstdFrames> zstd_;
  bool committed_ = false;
};

}  // namespace sim
