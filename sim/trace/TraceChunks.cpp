#include "sim/trace/TraceChunks.h"

#include <cerrno>
#include <cstring>

#include "sim/trace/LineCheckCrew.h"
#include "sim/trace/TraceReader.h"

namespace sim {

namespace {

// Reads and decompresses in blocks this large, so that a line seldom spans
// two and each system call and zstd call moves a lot.
constexpr std::size_t readBlockBytes = std::size_t{1} << 20;
constexpr std::size_t firstBlockBytes = std::size_t{1} << 16;

std::string AtByte(const std::filesystem::path& path, std::uint64_t offset,
                   const std::string& reason) {
  return path.string() + ": byte " + std::to_string(offset) + " " + reason;
}

}  // namespace

void TraceChunk::StartChecks(LineCheckCrew& crew) {
  lines.clear();
  const char* at = bytes.data();
  const char* end = bytes.data() + size;
  while (const char* lineEnd =
             static_cast<const char*>(std::memchr(at, '\n', static_cast<std::size_t>(end - at)))) {
    lines.emplace_back(at, static_cast<std::size_t>(lineEnd - at));
    at = lineEnd + 1;
  }
  checks.resize(lines.size());
  crew.Start(lines, checks);
}

TraceChunkSource::TraceChunkSource(const std::filesystem::path& path, bool compressed)
    : path_(path), file_(path, std::ios::binary) {
  if (!file_) {
    throw TraceReadError(path.string() + ": cannot read the trace: " + std::strerror(errno));
  }
  fileSize_ = std::filesystem::file_size(path);
  if (compressed) {
    zstd_ = ZSTD_createDCtx();
  }
}

TraceChunkSource::~TraceChunkSource() {
  ZSTD_freeDCtx(zstd_);
}

void TraceChunkSource::Start(std::uint64_t start, bool seeking) {
  if (start > fileSize_) {
    throw TraceReadError(AtByte(path_, start, "is past the end of the trace"));
  }
  // A trace read to its end has its stream's failbit set, which stops a seek.
  file_.clear();
  if (zstd_ == nullptr && start > 0) {
    file_.seekg(static_cast<std::streamoff>(start - 1));
    char before = 0;
    if (!file_.get(before) || before != '\n') {
      throw TraceReadError(AtByte(path_, start, "is not the start of a line"));
    }
  }
  file_.seekg(static_cast<std::streamoff>(start));
  blockBytes_ = firstBlockBytes;
  offset_ = inputOffset_ = zstdFrameOffset_ = start;
  done_ = false;
  failure_.clear();
  inputPos_ = inputSize_ = 0;
  atZstdFrameStart_ = true;
  seeking_ = seeking;
  if (zstd_ != nullptr) {
    ZSTD_DCtx_reset(zstd_, ZSTD_reset_session_only);
  }
}

void TraceChunkSource::Next(TraceChunk& chunk) {
  if (chunk.bytes.size() < blockBytes_) {
    chunk.bytes.resize(blockBytes_);
  }
  chunk.size = 0;
  chunk.failure.clear();
  chunk.lines.clear();
  chunk.zstdFrameStarts.clear();
  if (!done_ && failure_.empty()) {
    if (zstd_ == nullptr) {
      chunk.offset = offset_;
      chunk.size = ReadFile(chunk.bytes.data(), blockBytes_);
      offset_ += chunk.size;
    } else {
      Decompress(chunk);
    }
    blockBytes_ = std::min(2 * blockBytes_, readBlockBytes);
  }
  // A failure goes with a chunk of its own, after what was made before it.
  if (chunk.size == 0 && !failure_.empty()) {
    chunk.failure = std::move(failure_);
    chunk.failureIsWhole = failureIsWhole_;
    failure_.clear();
  }
  done_ = chunk.size == 0;
}

void TraceChunkSource::Decompress(TraceChunk& chunk) {
  while (chunk.size < blockBytes_) {
    if (inputPos_ == inputSize_ && !ReadInput()) {
      break;
    }
    const std::size_t before = chunk.size;
    const bool startsFrame = atZstdFrameStart_;
    ZSTD_inBuffer in{input_.data(), inputSize_, inputPos_};
    ZSTD_outBuffer out{chunk.bytes.data(), blockBytes_, before};
    const std::size_t result = ZSTD_decompressStream(zstd_, &out, &in);
    if (ZSTD_isError(result)) {
      if (seeking_) {
        Fail(AtByte(path_, zstdFrameOffset_, "starts no zstd frame"), true);
      } else {
        Fail(std::string("the compressed trace is damaged: ") + ZSTD_getErrorName(result));
      }
      break;
    }
    seeking_ = false;
    inputPos_ = in.pos;
    chunk.size = out.pos;
    if (startsFrame && chunk.size > before) {
      chunk.zstdFrameStarts.push_back({before, zstdFrameOffset_});
    }
    // zstd stops at each frame's end: the next output starts a frame. A call
    // that gave nothing (a frame header split across reads) leaves that as it was.
    if (result == 0) {
      atZstdFrameStart_ = true;
      zstdFrameOffset_ = inputOffset_ + inputPos_;
      if (!wholeChunks_ && chunk.size > 0) {
        break;
      }
    } else if (chunk.size > before) {
      atZstdFrameStart_ = false;
    }
  }
  chunk.endsZstdFrame = atZstdFrameStart_;
}

bool TraceChunkSource::ReadInput() {
  inputOffset_ += inputSize_;
  inputPos_ = 0;
  if (input_.size() < blockBytes_) {
    input_.resize(blockBytes_);
  }
  inputSize_ = ReadFile(input_.data(), blockBytes_);
  if (inputSize_ == 0 && !atZstdFrameStart_ && failure_.empty()) {
    Fail("the compressed trace ends inside a zstd frame");
  }
  return inputSize_ > 0;
}

// Up to size bytes into buffer; none at the end of the file or on a failure.
std::size_t TraceChunkSource::ReadFile(char* buffer, std::size_t size) {
  file_.read(buffer, static_cast<std::streamsize>(size));
  if (file_.bad()) {
    Fail(std::string("reading the trace failed: ") + std::strerror(errno));
    return 0;
  }
  return static_cast<std::size_t>(file_.gcount());
}

void TraceChunkSource::Fail(std::string reason, bool whole) {
  failure_ = std::move(reason);
  failureIsWhole_ = whole;
}

}  // namespace sim
