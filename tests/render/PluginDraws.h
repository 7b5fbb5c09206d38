// The draws the plug-in makes in a frame, written out from its layout tables, so
// that the renderer's tests feed it what the natives really receive.
#pragma once

#include <cstdint>
#include <vector>

#include "sim/world/FrameSnapshot.h"

namespace render_test {

// Radar frame, the three background bars and the three bars, in the plug-in's order.
std::vector<sim::Draw> StatusBars(std::uint32_t shownHealth, std::uint32_t armour, float meter);
// The compass arrow for a game camera heading (degrees).
sim::Draw CompassArrow(float heading);
// The wanted stars for a wanted level (at most five are drawn).
std::vector<sim::Draw> WantedStars(int level);
// The switch sequence's tint and the flash, both over the whole screen.
sim::Draw Tint(sim::Colour colour);
sim::Draw Flash(std::int32_t alpha);

// An overlay frame: bars, arrow and stars, with the game's HUD hidden.
sim::FrameSnapshot OverlayFrame(std::uint64_t frame, std::uint32_t shownHealth,
                                std::uint32_t armour, float meter, float heading);

}  // namespace render_test
