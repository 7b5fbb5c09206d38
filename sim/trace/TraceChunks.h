// A trace's bytes in blocks, as a reader takes them: a plain trace as read,
// a compressed one decompressed, each block with where a reader can start in
// it, from a start position on. TraceChunksAhead makes them on a thread of
// their own.
#pragma once

#include <zstd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/trace/TraceLineCheck.h"

namespace sim {

class LineCheckCrew;

struct TraceChunk {
  std::vector<char> bytes;   // bytes[0, size) are the chunk's
  std::size_t size = 0;      // 0 at the end of the trace
  std::uint64_t offset = 0;  // of a plain trace: the file offset of bytes[0]
  // Of a compressed trace: where in bytes a zstd frame's output starts, in
  // order, and the frame's file offset; and whether what follows the chunk
  // starts a frame.
  struct ZstdFrameStart {
    std::size_t at = 0;
    std::uint64_t offset = 0;
  };
  std::vector<ZstdFrameStart> zstdFrameStarts;
  bool endsZstdFrame = true;
  // What went wrong making it; empty when nothing did. Whole when it names
  // the file and a byte ("PATH: byte N ..."), else the reason alone, which
  // is of the line being read.
  std::string failure;
  bool failureIsWhole = false;
  // Checked ahead by a crew: each segment that a line end closes, and its
  // check. The first may end a line begun in the chunk before.
  std::vector<std::string_view> lines;
  std::vector<TraceLineCheck> checks;

  // Finds the lines and starts the crew on their checks.
  void StartChecks(LineCheckCrew& crew);
};

class TraceChunkSource {
 public:
  // Throws TraceReadError when the file cannot be read.
  TraceChunkSource(const std::filesystem::path& path, bool compressed);
  ~TraceChunkSource();
  TraceChunkSource(const TraceChunkSource&) = delete;
  TraceChunkSource& operator=(const TraceChunkSource&) = delete;

  // Makes chunks from start on. Throws TraceReadError when start is past the
  // end of the file or (in a plain trace) not a line's start. Seeking: the
  // start is a position a caller gave, so that a compressed trace's first
  // failure there says that it starts no zstd frame.
  void Start(std::uint64_t start, bool seeking);

  // The next chunk into `chunk`, reusing its room; after a failure or the end, no more.
  void Next(TraceChunk& chunk);

  // Fills each chunk of a compressed trace across zstd frames: for a reader
  // that reads on, which then checks many lines at once. Otherwise a chunk
  // ends with its zstd frame, and a reader started at a frame for a few lines
  // decompresses little more than that frame.
  void FillWholeChunks() { wholeChunks_ = true; }

 private:
  void Decompress(TraceChunk& chunk);
  bool ReadInput();
  std::size_t ReadFile(char* buffer, std::size_t size);
  void Fail(std::string reason, bool whole = false);

  std::filesystem::path path_;
  std::ifstream file_;
  std::uint64_t fileSize_ = 0;
  ZSTD_DCtx* zstd_ = nullptr;  // only for a compressed trace
  // Blocks grow from a small first one, so that a reader after a few lines
  // reads little, to the most for one that reads on.
  std::size_t blockBytes_ = 0;
  std::uint64_t offset_ = 0;  // of a plain trace: the file offset of the next chunk
  bool done_ = false;
  bool wholeChunks_ = false;
  // A failure met after some of a chunk was made: the next chunk's.
  std::string failure_;
  bool failureIsWhole_ = false;
  // A compressed trace's bytes as read: input[inputPos, inputSize) is unread.
  std::vector<char> input_;
  std::size_t inputPos_ = 0;
  std::size_t inputSize_ = 0;
  std::uint64_t inputOffset_ = 0;  // the file offset of input[0]
  bool atZstdFrameStart_ = true;
  std::uint64_t zstdFrameOffset_ = 0;
  bool seeking_ = false;  // nothing decompressed since a start a caller gave
};

}  // namespace sim
