// Draws the plug-in's rectangles and sprites as the natives place them: centred,
// in fractions of the screen, sprites turned clockwise by their rotation in degrees.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/render/Canvas.h"
#include "sim/world/FrameSnapshot.h"

namespace sim::render {

// A native colour channel: -1 stands for 255, anything else is clamped to 0..255.
float ColourChannel(std::int32_t value);
Paint PaintOf(const Colour& colour);

// Sizes that are not positive draw nothing.
void DrawRect(Canvas& canvas, const RectDraw& rect);
void DrawSprite(Canvas& canvas, const SpriteDraw& sprite);
// In the order given, each over the ones before it.
void DrawAll(Canvas& canvas, const std::vector<Draw>& draws);

}  // namespace sim::render
