// The inputs and changes of a scenario that a run ends before: a run shorter
// than the scenario's plan (--frames, or a run.frames below the last event)
// would otherwise drop them without a word.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/world/Scenario.h"

namespace sim {

// "2 inputs and 1 change start after the run's last frame, 39, and are
// ignored (the first at frame 50)"; nothing when the run reaches every one.
std::optional<std::string> UnreachedEvents(const Scenario& scenario, std::uint64_t frames);

}  // namespace sim
