// The trace's encoding: one JSON object per line for each recorded event and
// one at the end of each host frame (docs/simulator.md lists the fields).
#pragma once

#include <string>

#include "sim/scripthook/Events.h"
#include "sim/world/FrameSnapshot.h"

namespace sim {

// Each without its line end.
std::string TraceLine(const Event& event);
std::string TraceLine(const FrameSnapshot& snapshot);

// The shortest decimal that reads back as the same single-precision value.
std::string ShortestFloat(float value);

}  // namespace sim
