/*
 * Next cuts lines out of pending_ and calls Fill only when no line end is left there. Fill appends
 * raw bytes or one decompressed piece, and its false means end of file. Failures while reading go
 * through Fail, which throws.
 */
#include "sim/diff/TraceLineSource.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace sim {

TraceLineSource::TraceLineSource(std::filesystem::path path)
    : path_(std::move(path)), input_(ZSTD_DStreamInSize()), output_(ZSTD_DStreamOutSize()) {
  file_ = std::fopen(path_.c_str(), "rb");
  if (file_ == nullptr) {
    throw std::runtime_error(path_.string() + ": cannot read the trace: " + std::strerror(errno));
  }
  if (path_.extension() == ".zst") {
    zstd_ = ZSTD_createDStream();
  }
}

TraceLineSource::~TraceLineSource() {
  ZSTD_freeDStream(zstd_);
  std::fclose(file_);
}

bool TraceLineSource::Next(std::string& line) {
  for (;;) {
    std::size_t end = pending_.find('\n', pendingStart_);
    if (end != std::string::npos) {
      // With "ab\ncd" pending from 0, the line is "ab" and pendingStart_ becomes 3.
      line.assign(pending_, pendingStart_, end - pendingStart_);
      pendingStart_ = end + 1;
      ++lineNumber_;
      return true;
    }
    // Drops the lines already returned once per refill, not once per line; the unfinished tail
    // stays.
    pending_.erase(0, pendingStart_);
    pendingStart_ = 0;
    if (!Fill()) {
      if (pending_.empty()) {
        return false;
      }
      line = std::move(pending_);  // a last line without its line end
      pending_.clear();
      ++lineNumber_;
      return true;
    }
  }
}

bool TraceLineSource::Fill() {
  if (zstd_ == nullptr) {
    std::size_t read = std::fread(input_.data(), 1, input_.size(), file_);
    if (std::ferror(file_) != 0) {
      Fail(std::strerror(errno));
    }
    pending_.append(input_.data(), read);
    return read > 0;
  }
  for (;;) {
    // Input left from the last call is used up before more is read.
    if (compressed_.pos == compressed_.size) {
      std::size_t read = std::fread(input_.data(), 1, input_.size(), file_);
      if (std::ferror(file_) != 0) {
        Fail(std::strerror(errno));
      }
      if (read == 0) {
        if (frameOpen_) {
          Fail("the compressed trace is cut short");
        }
        return false;
      }
      compressed_ = {input_.data(), read, 0};
    }
    ZSTD_outBuffer out{output_.data(), output_.size(), 0};
    std::size_t left = ZSTD_decompressStream(zstd_, &out, &compressed_);
    if (ZSTD_isError(left) != 0U) {
      Fail(std::string("not a zstd trace: ") + ZSTD_getErrorName(left));
    }
    // Zero means a frame is complete; another may follow it in the file.
    frameOpen_ = left != 0;
    // Input can be consumed without yielding output, so the loop goes on: false would end the
    // trace early.
    if (out.pos > 0) {
      pending_.append(output_.data(), out.pos);
      return true;
    }
  }
}

void TraceLineSource::Fail(const std::string& reason) const {
  // The failing line follows the last one returned: after 4 lines it names 5.
  throw std::runtime_error(path_.string() + ":" + std::to_string(lineNumber_ + 1) + ": " + reason);
}

}  // namespace sim
