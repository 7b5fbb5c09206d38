// What the timeline reads back from a frame's draw list: the special meter as the
// plug-in's bar shows it, and whether the switch tint and the flash were drawn.
#pragma once

#include <optional>
#include <vector>

#include "sim/world/FrameSnapshot.h"

namespace sim::render {

// The meter the special bar stands for: the rectangle in the bar's colour and
// alpha with its left edge where overlay/MeterBar.h puts it, read back through
// the bar's scale.
std::optional<float> SpecialMeterShown(const std::vector<Draw>& draws);

// Centred on the top-left corner and two screens wide and high: it covers the screen.
bool IsFullScreen(const RectDraw& rect);
// A full-screen rectangle of alpha 50 that is not white.
bool DrewTint(const std::vector<Draw>& draws);
// The alpha of the last full-screen white rectangle, if any.
std::optional<int> FlashAlpha(const std::vector<Draw>& draws);

}  // namespace sim::render
