// Stand-ins for the game textures the plug-in draws, recognisable by name: each
// is a white shape on a clear ground, tinted by the sprite's colour.
#pragma once

#include <string_view>

namespace sim::render {

// Whether the texture point (u, v) is covered; u runs right and v down, both 0..1.
using TextureShape = bool (*)(float u, float v);

bool ReticleRing(float u, float v);  // RADAR_LEVEL
bool UpArrow(float u, float v);      // UP_ARROW, pointing to v = 0
bool Star(float u, float v);         // FAVORITE_STAR, five points, one up
bool PlainBox(float u, float v);     // any other name

TextureShape StandInTexture(std::string_view name);

}  // namespace sim::render
