// The trace on disk: written under a temporary name and renamed to its own
// only when the run is complete, so that a broken run leaves no trace behind.
// Lines gather in a buffer and go to the file, or to its compression, in large
// blocks.
#pragma once

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>

#include "sim/trace/LineBuffer.h"
#include "sim/trace/WriteBack.h"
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

  // A line is appended to Lines() (AppendTraceLine) and ended with EndLine.
  // Neither throws for a failed write, since the host records from inside the
  // plug-in's thread: the first failure is kept for Check and Commit.
  LineBuffer& Lines() { return lines_; }
  void EndLine();
  void WriteLine(std::string_view line);
  // Whole lines, handed to the file (or its compression) at once, after what is buffered.
  void Write(std::string_view lines);
  // Called after each trace frame's last line: where a compressed trace may
  // start a new zstd frame.
  void EndOfTraceFrame();
  bool Compressed() const { return zstd_ != nullptr; }
  // Gives the system what the file has been handed and starts its write-out
  // to disk, without waiting for it.
  void StartWriteOut();
  // Throws std::runtime_error with the system's reason once a write has failed.
  void Check() const;
  // Writes what is buffered, closes the file and gives it its name; throws
  // std::runtime_error on failure.
  void Commit();

  static std::filesystem::path TemporaryPath(const std::filesystem::path& path);

 private:
  void WriteBuffered();
  void WriteOut(std::string_view bytes);

  std::filesystem::path path_;
  std::filesystem::path temporary_;
  std::ofstream out_;
  std::unique_ptr<ZstdFrames> zstd_;
  std::optional<WriteBack> writeBack_;
  LineBuffer lines_;
  int writeError_ = 0;
  bool committed_ = false;
};

}  // namespace sim
