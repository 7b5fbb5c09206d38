#include "sim/render/StandInTextures.h"

#include <cmath>

namespace sim::render {

bool ReticleRing(float u, float v) {
  const float radius = std::sqrt((u - 0.5f) * (u - 0.5f) + (v - 0.5f) * (v - 0.5f));
  return (radius >= 0.34f && radius <= 0.5f) || radius <= 0.09f;
}

bool UpArrow(float u, float v) {
  const float across = std::abs(u - 0.5f);
  const bool head = v >= 0.04f && v <= 0.56f && across <= (v - 0.04f) * 0.85f;
  const bool shaft = v > 0.5f && v <= 0.96f && across <= 0.13f;
  return head || shaft;
}

bool Star(float u, float v) {
  constexpr float outer = 0.5f;
  constexpr float inner = 0.2f;
  // Five notches, a fifth of a turn apart, the first a tenth of a turn clockwise
  // from straight up: (sine, cosine) of 36, 108, 180, 252 and 324 degrees.
  constexpr float sin36 = 0.587785252292473f;
  constexpr float cos36 = 0.809016994374947f;
  constexpr float sin72 = 0.951056516295154f;
  constexpr float cos72 = 0.309016994374947f;
  constexpr float notches[5][2] = {
      {sin36, cos36}, {sin72, -cos72}, {0.0f, -1.0f}, {-sin72, -cos72}, {-sin36, cos36}};
  const float x = u - 0.5f;
  const float y = 0.53f - v;  // up, with the centre lowered a little to balance the points
  // The star is symmetric about each notch and each point, so fold the point
  // onto the nearest notch's axis: px along it, py (0 or more) across it, a
  // point of the star at a tenth of a turn from it.
  float px = -1.0f;
  float py = 0.0f;
  for (const auto& notch : notches) {
    const float along = x * notch[0] + y * notch[1];
    if (along > px) {
      px = along;
      py = std::abs(x * notch[1] - y * notch[0]);
    }
  }
  // Inside when on the centre's side of the edge from the notch to the point.
  const float notchX = inner;
  const float pointX = outer * cos36;
  const float pointY = outer * sin36;
  return (pointX - notchX) * py - pointY * (px - notchX) >= 0.0f;
}

bool PlainBox(float, float) {
  return true;
}

TextureShape StandInTexture(std::string_view name) {
  if (name == "RADAR_LEVEL") {
    return ReticleRing;
  }
  if (name == "UP_ARROW") {
    return UpArrow;
  }
  if (name == "FAVORITE_STAR") {
    return Star;
  }
  return PlainBox;
}

}  // namespace sim::render
