// A run as the viewer serves it: its trace indexed in one pass, its timeline
// series, what it tells of its handles, and the replay kit its pictures are
// drawn from, where it keeps one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/run/ReplayKit.h"
#include "sim/view/FrameIndex.h"
#include "sim/view/RunHandles.h"
#include "sim/view/RunSeries.h"

namespace sim::view {

struct ViewedRun {
  std::filesystem::path name;  // as the user named it
  std::filesystem::path
      trace;  // trace.jsonl or trace.jsonl.zst of a run folder, or the trace named
  std::optional<ReplayKit> kit;  // none for a trace file named alone: no pictures
  FrameIndex index;
  RunSeries series;
  RunHandles handles;
};

// A run folder as `run --out` writes it, or a trace file alone (a golden
// trace, a trace copied out of its folder). Throws std::runtime_error in one
// line naming the file, the line where there is one, and what is wrong: a
// missing folder or file, a folder with no trace or replay kit, a line that is
// no trace event, frames out of order.
ViewedRun OpenRun(const std::filesystem::path& place);

// The trace's lines of a frame the index holds, without their line ends, read
// from the file for this call alone. Throws TraceReadError when the trace
// cannot be read.
std::vector<std::string> FrameLines(const ViewedRun& run, std::uint64_t frame);

}  // namespace sim::view
