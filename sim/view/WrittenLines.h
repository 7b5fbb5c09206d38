// The lines the viewer's timeline reads (key samples, DRAW_RECT calls and
// frame states), matched against the exact layout the trace writer gives
// them and read in place. A line that matches is well-formed JSON with no
// field twice, so that it reads as the JSON library would read it; any other
// line gets nothing here, and is decoded in full.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "sim/world/FrameSnapshot.h"

namespace sim::view {

struct WrittenKey {
  std::int32_t code = 0;
  bool down = false;
};

struct WrittenFrame {
  float timeScale = 0.0f;
  float viewHeight = 0.0f;  // the viewing camera's position[2]
  float health = 0.0f;
  float armour = 0.0f;
  bool hudHidden = false;
};

std::optional<WrittenKey> ReadWrittenKey(std::string_view line);
// A DRAW_RECT call's arguments.
std::optional<RectDraw> ReadWrittenRect(std::string_view line);
std::optional<WrittenFrame> ReadWrittenFrame(std::string_view line);

}  // namespace sim::view
