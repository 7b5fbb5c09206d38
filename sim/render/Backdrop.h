// A plain stand-in for the game world seen from the view camera: sky with a sun
// and distant hills, and a flat ground of fields and roads at the player's
// height, with the player marked on it. Enough to see the view turn, tilt and rise.
#pragma once

#include "sim/FrameSnapshot.h"
#include "sim/render/Canvas.h"

namespace sim::render {

void PaintBackdrop(Canvas& canvas, const FrameSnapshot& snapshot);

}  // namespace sim::render
