// The trace on disk: written under a temporary name and renamed to its own
// only when the run is complete, so that a broken run leaves no trace behind.
// Lines gather in a buffer and go to the file in large blocks.
#pragma once

#include <filesystem>
#include <fstream>
#include <string_view>

#include "sim/trace/LineBuffer.h"

namespace sim {

class TraceFile {
 public:
  // Throws std::runtime_error naming the file when it cannot be created.
  explicit TraceFile(std::filesystem::path path);
  // Removes the temporary file unless Commit ran.
  ~TraceFile();
  TraceFile(const TraceFile&) = delete;
  TraceFile& operator=(const TraceFile&) = delete;

  // A line is appended to Lines() (AppendTraceLine) and ended with EndLine.
  LineBuffer& Lines() { return lines_; }
  void EndLine();
  void WriteLine(std::string_view line);
  // Writes what is buffered, closes the file and gives it its name; throws
  // std::runtime_error on failure.
  void Commit();

  static std::filesystem::path TemporaryPath(const std::filesystem::path& path);

 private:
  void WriteBuffered();

  std::filesystem::path path_;
  std::filesystem::path temporary_;
  std::ofstream out_;
  LineBuffer lines_;
  bool committed_ = false;
};

}  // namespace sim
