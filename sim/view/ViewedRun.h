// A run as the viewer serves it: its trace indexed in one pass, its timeline
// series, what it tells of its handles, and the replay kit its pictures are
// drawn from, where it keeps one.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "sim/replay/TraceSnapshot.h"
#include "sim/run/ReplayKit.h"
#include "sim/view/FrameIndex.h"
#include "sim/view/RunHandles.h"
#include "sim/view/RunSeries.h"

namespace sim::view {

// Where a run's pictures come from.
enum class PictureSource : std::uint8_t {
  Kit,         // replays of the run's kit: the run's own pictures
  TraceState,  // a folder without a kit, a replay's: the trace's world state and draws
  TraceDraws,  // the same of a recording made in the game: the draws on a plain backdrop
  None,        // a trace file named alone
};

struct ViewedRun {
  std::filesystem::path name;  // as the user named it
  std::filesystem::path
      trace;  // trace.jsonl or trace.jsonl.zst of a run folder, or the trace named
  std::optional<ReplayKit> kit;  // none for a trace file named alone: no pictures
  PictureSource pictures = PictureSource::None;
  TraceSnapshots textures;  // of a run drawn from its trace: the textures it names
  FrameIndex index;
  RunSeries series;
  RunHandles handles;
};

// A run folder as `run --out` writes it, a replay's output folder, which has
// no replay kit, or a trace file alone (a golden trace, a trace copied out of
// its folder). Throws std::runtime_error in one
// line naming the file, the line where there is one, and what is wrong: a
// missing folder or file, a folder with no trace or replay kit, a line that is
// no trace event, frames out of order.
ViewedRun OpenRun(const std::filesystem::path& place);

// The trace's lines of a frame the index holds, without their line ends, read
// from the file for this call alone. Throws TraceReadError when the trace
// cannot be read.
std::vector<std::string> FrameLines(const ViewedRun& run, std::uint64_t frame);

}  // namespace sim::view
