// A simple stand-in for the game's own HUD, drawn in frames in which the plug-in
// does not hide it: a round radar in the lower left that turns with the view,
// with health and armour bars beneath it.
#pragma once

#include "sim/render/Canvas.h"
#include "sim/world/FrameSnapshot.h"

namespace sim::render {

void DrawGameHud(Canvas& canvas, const FrameSnapshot& snapshot);

}  // namespace sim::render
