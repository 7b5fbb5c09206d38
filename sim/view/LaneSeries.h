// A lane the viewer's user adds to the timeline: one value of every frame,
// read from the trace in one pass, either a field of the frame's state
// ("player.health", "view.position[2]") or an argument of a native's calls
// ("DRAW_RECT args[2]", the extremes of the frame's calls; an out-argument's
// value as the world wrote it).
#pragma once

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "sim/view/FrameWindow.h"

namespace sim::view {

class LaneSeries {
 public:
  // Throws std::invalid_argument saying what a lane can be for a path of
  // neither form, and TraceReadError when the trace cannot be read.
  LaneSeries(const std::filesystem::path& trace, std::uint64_t firstFrame, std::uint64_t frameCount,
             std::string_view path);

  // {"first": F, "step": S, "values": [[low, high] or null...]} over the window.
  nlohmann::json Bucketed(const FrameWindow& window) const;

 private:
  struct Extremes {
    float low, high;
  };
  std::vector<Extremes> frames_;  // low > high where the frame has no value
};

}  // namespace sim::view
