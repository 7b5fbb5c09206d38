// A plain stand-in for the game world seen from the view camera: sky with a sun
// and distant hills, and a flat ground of fields and roads at the player's
// height, with the player marked on it and the other characters standing as
// blocks of their size. Enough to see the view turn, tilt and rise, and what it aims at.
// Where a view that is not a number leaves a pixel without a colour, it shows haze.
#pragma once

#include "sim/render/Canvas.h"
#include "sim/world/FrameSnapshot.h"

namespace sim::render {

void PaintBackdrop(Canvas& canvas, const FrameSnapshot& snapshot);

}  // namespace sim::render
