// The trace's encoding: one JSON object per line for each recorded event and
// one at the end of each host frame (docs/simulator.md lists the fields).
#pragma once

#include <string>

#include "sim/scripthook/Events.h"
#include "sim/trace/LineBuffer.h"
#include "sim/world/FrameSnapshot.h"

namespace sim {

// Each appends the line, without its line end, to `out`.
void AppendTraceLine(LineBuffer& out, const Event& event);
void AppendTraceLine(LineBuffer& out, const NativeEvent& call);
void AppendTraceLine(LineBuffer& out, const KeyEvent& key);
void AppendTraceLine(LineBuffer& out, const WaitEvent& wait);
void AppendTraceLine(LineBuffer& out, const FrameSnapshot& snapshot);

// The same line as a string of its own.
std::string TraceLine(const Event& event);
std::string TraceLine(const FrameSnapshot& snapshot);

}  // namespace sim
