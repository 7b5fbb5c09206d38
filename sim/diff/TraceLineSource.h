// The lines of a trace file, plain or zstd-compressed (".zst"), read in pieces
// so that a trace of any size takes the same memory.
#pragma once

#include <zstd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace sim {

class TraceLineSource {
 public:
  // Throws std::runtime_error naming the file when it cannot be opened.
  explicit TraceLineSource(std::filesystem::path path);
  ~TraceLineSource();
  TraceLineSource(const TraceLineSource&) = delete;
  TraceLineSource& operator=(const TraceLineSource&) = delete;

  // The next line without its line end; false at the end of the file. Throws
  // std::runtime_error naming the file and line when reading fails.
  bool Next(std::string& line);
  // The line Next returned last, counting from 1.
  std::uint64_t LineNumber() const { return lineNumber_; }
  const std::filesystem::path& Path() const { return path_; }

 private:
  // Appends the file's next bytes, decompressed, to pending_; false at its end.
  bool Fill();
  [[noreturn]] void Fail(const std::string& reason) const;

  std::filesystem::path path_;
  std::FILE* file_ = nullptr;
  ZSTD_DStream* zstd_ = nullptr;
  std::vector<char> input_;
  ZSTD_inBuffer compressed_{nullptr, 0, 0};
  std::vector<char> output_;
  std::string pending_;
  std::size_t pendingStart_ = 0;
  std::uint64_t lineNumber_ = 0;
  bool frameOpen_ = false;  // a zstd frame has begun and not ended
};

}  // namespace sim
