// One frame as the player would see it: the world graded by the screen filter,
// the game's HUD unless the plug-in hid it, then the plug-in's draws on top.
#pragma once

#include "sim/render/Canvas.h"
#include "sim/world/FrameSnapshot.h"

namespace sim::render {

constexpr int frameWidth = 1280;
constexpr int frameHeight = 720;

Canvas RenderFrame(const FrameSnapshot& snapshot);

}  // namespace sim::render
