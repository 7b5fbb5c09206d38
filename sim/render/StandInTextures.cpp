#include "sim/render/StandInTextures.h"

#include <cmath>
#include <numbers>

namespace sim::render {

bool ReticleRing(float u, float v) {
  const float radius = std::hypot(u - 0.5f, v - 0.5f);
  return (radius >= 0.34f && radius <= 0.5f) || radius <= 0.09f;
}

bool UpArrow(float u, float v) {
  const float across = std::abs(u - 0.5f);
  const bool head = v >= 0.04f && v <= 0.56f && across <= (v - 0.04f) * 0.85f;
  const bool shaft = v > 0.5f && v <= 0.96f && across <= 0.13f;
  return head || shaft;
}

bool Star(float u, float v) {
  constexpr float pi = std::numbers::pi_v<float>;
  constexpr float outer = 0.5f;
  constexpr float inner = 0.2f;
  constexpr float halfPoint = pi / 5.0f;  // from a point to the notch beside it
  const float x = u - 0.5f;
  const float y = 0.53f - v;  // up, with the centre lowered a little to balance the points
  // The star repeats every two fifths of a turn and is symmetric about each point,
  // so fold the angle into one half-sector: 0 at a notch, halfPoint at a point.
  const float fromUp = std::atan2(x, y) + 2.0f * pi;
  const float folded = std::abs(std::fmod(fromUp, 2.0f * halfPoint) - halfPoint);
  const float radius = std::hypot(x, y);
  const float px = radius * std::cos(folded);
  const float py = radius * std::sin(folded);
  // Inside when on the centre's side of the edge from the notch to the point.
  const float notchX = inner;
  const float pointX = outer * std::cos(halfPoint);
  const float pointY = outer * std::sin(halfPoint);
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
