/*
 * Reads a trace in fixed blocks and cuts it into numbered lines, each handed to the visitor with
 * its byte offset. ScanTraceLines does the reading, while LineSplitter joins lines that straddle
 * blocks and puts file and line before an error's reason. Finish has to follow the last Feed, or
 * an unterminated last line would be lost.
 */
#include "sim/view/TraceScan.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace sim::view {

namespace {

constexpr std::size_t blockSize = 1u << 20;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

class LineSplitter {
 public:
  LineSplitter(const std::filesystem::path& trace,
               const std::function<void(const ScannedLine&)>& visit)
      : trace_(trace), visit_(visit) {}

  // Hands on every whole line in the block; keeps the unfinished end for the next.
  void Feed(const char* data, std::size_t size) {
    while (size > 0) {
      const char* end = static_cast<const char*>(std::memchr(data, '\n', size));
      const std::size_t taken = end != nullptr ? static_cast<std::size_t>(end - data) : size;
      // Tested before anything is appended, so pending_ never outgrows the limit. The line has not
      // been counted yet, hence number_ + 1.
      if (pending_.size() + taken > longestTraceLine) {
        Fail(number_ + 1, "line longer than " + std::to_string(longestTraceLine) + " bytes");
      }
      if (end == nullptr) {
        pending_.append(data, size);
        return;
      }
      // A line lying wholly in the block is passed on without a copy. Either way the view holds
      // only during the visit, as the block and pending_ are used again.
      if (pending_.empty()) {
        Emit(std::string_view(data, taken));
      } else {
        pending_.append(data, taken);
        Emit(pending_);
        pending_.clear();
      }
      data += taken + 1;
      size -= taken + 1;
      // Emit has added the text's length and this adds the line end: for "ab\nc" the lines start
      // at 0 and 3.
      offset_ += 1;
    }
  }

  // A last line without a line end is a line too.
  void Finish() {
    if (!pending_.empty()) {
      Emit(pending_);
    }
  }

 private:
  void Emit(std::string_view text) {
    ++number_;
    try {
      visit_(ScannedLine{number_, offset_, text});
    } catch (const std::runtime_error& error) {
      Fail(number_, error.what());
    }
    offset_ += text.size();
  }

  [[noreturn]] void Fail(std::uint64_t line, const std::string& reason) const {
    throw std::runtime_error(trace_.string() + ":" + std::to_string(line) + ": " + reason);
  }

  // Both are references, so the path and the visitor must outlive the splitter.
  const std::filesystem::path& trace_;
  const std::function<void(const ScannedLine&)>& visit_;
  std::string pending_;
  std::uint64_t number_ = 0;
  std::uint64_t offset_ = 0;
};

}  // namespace

std::uint64_t ScanTraceLines(const std::filesystem::path& trace,
                             const std::function<void(const ScannedLine&)>& visit) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(trace.c_str(), "rb"));
  if (!file) {
    throw std::runtime_error(trace.string() + ": cannot read the trace: " + std::strerror(errno));
  }
  std::vector<char> block(blockSize);
  LineSplitter lines(trace, visit);
  std::uint64_t size = 0;
  while (std::size_t got = std::fread(block.data(), 1, block.size(), file.get())) {
    lines.Feed(block.data(), got);
    size += got;
  }
  // fread returns 0 at the end and on failure alike. Asking before Finish keeps a half-read line
  // from being visited as the last one.
  if (std::ferror(file.get())) {
    throw std::runtime_error(trace.string() + ": reading the trace failed");
  }
  lines.Finish();
  return size;
}

}  // namespace sim::view
