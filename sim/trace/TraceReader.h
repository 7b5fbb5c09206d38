// Reads a trace line by line, plain JSON Lines or zstd-compressed, in constant
// memory however long the trace: the tools that compare and show traces stream
// them through this. Each line comes with its number, and a reader can start at
// a position an earlier reader reported, so that a viewer can seek.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "sim/trace/TraceHeader.h"
#include "sim/trace/TraceLineCheck.h"

namespace sim {

// Where a reader can start: a line start of a plain trace, or the start of a
// zstd frame of a compressed one (the writer starts each at a trace frame's
// first line).
struct TracePosition {
  std::uint64_t offset = 0;  // bytes into the file as it is on disk
  std::uint64_t line = 1;    // the number of the line that starts there
};

struct TraceReadLine {
  std::string_view text;  // without its line end; valid up to the next Next()
  std::uint64_t number = 0;
  // False for a last line without its line end, from a reader told that the
  // trace MayBeCut: every writer ends each line, so the trace was cut there.
  bool ended = true;
  // What the line's check noted, its views into text; left empty for a caller
  // that checks the lines itself.
  TraceLineCheck check;
  // The line is byte for byte the line Next was told to expect.
  bool asExpected = false;
};

// "PATH:LINE: reason", or "PATH: reason" where no line is at fault.
class TraceReadError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class AheadChecks : std::uint8_t { None, Lines };

class TraceReader {
 public:
  // Opens the trace and checks its header (line 1) wherever the reading starts.
  // Throws TraceReadError when the file cannot be read, when it is no trace of
  // a format this simulator reads, or when no line or zstd frame starts at start.
  explicit TraceReader(const std::filesystem::path& path, TracePosition start = {});
  ~TraceReader();
  TraceReader(const TraceReader&) = delete;
  TraceReader& operator=(const TraceReader&) = delete;

  const TraceHeader& Header() const;
  bool Compressed() const;

  // For a trace that may have been cut short, such as a recording of a game
  // that was killed: a last line without its line end is given as it is, with
  // ended false, and a trace that ends before its header's last frame is not
  // refused, so that the reader of its events says where it ends.
  void MayBeCut();

  // For a caller that checks every line it does not find byte for byte equal
  // to a line it wrote itself, as a replay does: lines after the header are
  // given unchecked, bounded in length only. A line the writers wrote needs no
  // second look, and the check costs as much as the rest of a replay.
  void LeaveLineChecksToCaller();

  // For a caller that reads the trace through, such as a viewer's index or
  // diff: the trace is read and decompressed ahead on a thread of its own,
  // and with AheadChecks::Lines the lines of each block are checked there at
  // once on a few threads. Once, before reading on.
  void ReadAhead(AheadChecks checks);

  // The next line, the header included; nothing at the end of the trace.
  // Throws TraceReadError naming the line on a read or decompression failure,
  // or on a line that fails its check. A line byte for byte `expected` (a line
  // that the reader of another trace has just checked) takes its check.
  std::optional<TraceReadLine> Next(const TraceReadLine* expected = nullptr);

  // Where the line Next last gave starts, when a reader can start there.
  std::optional<TracePosition> StartOfLastLine() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
