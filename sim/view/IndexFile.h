// The viewer's index of a trace kept beside it, TRACE.index, so that a second
// view of the same trace starts without reading it. The file is small (a few
// dozen bytes a frame), carries a format version and the identity of the trace
// it was made of (size, times of change, inode and device), and is used only
// while all of them still match: a trace that changed is indexed anew.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>

#include "sim/view/FrameIndex.h"
#include "sim/view/RunHandles.h"
#include "sim/view/RunSeries.h"

namespace sim::view {

struct TraceIndex {
  FrameIndex frames;
  RunSeries series;
  RunHandles handles;
};

// The trace as it is: an index is of it while these hold.
struct TraceStamp {
  std::uint64_t size = 0;
  std::uint64_t modifiedSeconds = 0;
  std::uint64_t modifiedNanoseconds = 0;
  std::uint64_t changedSeconds = 0;  // of the inode: a rewrite in place that kept the mtime
  std::uint64_t changedNanoseconds = 0;
  std::uint64_t inode = 0;
  std::uint64_t device = 0;

  bool operator==(const TraceStamp&) const = default;
};

// None when the trace is no regular file one can look at.
std::optional<TraceStamp> StampOf(const std::filesystem::path& trace);

// TRACE.index beside the trace.
std::filesystem::path IndexFileOf(const std::filesystem::path& trace);

// The index kept beside the trace, when there is one of this format made of
// the trace with this stamp; nothing otherwise (no file, another version, a
// file cut short, damaged or of another trace).
std::optional<TraceIndex> ReadIndexFile(const std::filesystem::path& trace,
                                        const TraceStamp& stamp);

// Writes the index of the trace read with this stamp under a new temporary
// name beside it and renames it into place, unless the trace has changed
// since. False when it writes nothing: a changed trace, or a folder the
// viewer may not write to.
bool WriteIndexFile(const std::filesystem::path& trace, const TraceStamp& stamp,
                    const FrameIndex& frames, const RunSeries& series, const RunHandles& handles);

}  // namespace sim::view
