// A run folder as the viewer serves it: its trace indexed in one pass, its
// timeline series, and the replay kit its pictures are drawn from.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sim/run/ReplayKit.h"
#include "sim/view/FrameIndex.h"
#include "sim/view/RunSeries.h"

namespace sim::view {

struct ViewedRun {
  std::filesystem::path dir;
  std::filesystem::path trace;  // trace.jsonl, or trace.jsonl.zst
  ReplayKit kit;
  FrameIndex index;
  RunSeries series;
};

// Throws std::runtime_error in one line naming the file, the line where there
// is one, and what is wrong: a missing folder, trace or replay kit, a line that
// is no trace event, frames out of order.
ViewedRun OpenRun(const std::filesystem::path& dir);

// The trace's lines of a frame the index holds, without their line ends, read
// from the file for this call alone. Throws TraceReadError when the trace
// cannot be read.
std::vector<std::string> FrameLines(const ViewedRun& run, std::uint64_t frame);

}  // namespace sim::view
