/*
 * Builds by hand the rectangles and sprites of one overlay frame, each placed by its centre in
 * fractions of the screen. The bars are computed from a fixed left edge and a value, the arrow
 * from the heading, the stars from the level. OverlayFrame strings them together, bars first, and
 * the order of the list matters because later draws lie over earlier ones.
 */
#include "tests/render/PluginDraws.h"

namespace render_test {

namespace {

sim::RectDraw Rect(float x, float y, float width, float height, sim::Colour colour) {
  return {x, y, width, height, colour};
}

// The bar rule: the left edge stays put and the bar reaches value / scale to its right.
sim::RectDraw Bar(float left, float scale, float value, sim::Colour colour) {
  // Armour 50 at scale 2460 is 0.0203 wide, so its centre is 0.107 + 50 / 4920 = 0.1172. A value
  // of 0 still gives a rectangle, of no width.
  return Rect(left + value / (scale * 2.0f), 0.945f, value / scale, 0.01f, colour);
}

}  // namespace

std::vector<sim::Draw> StatusBars(std::uint32_t shownHealth, std::uint32_t armour, float meter) {
  const sim::Colour health{95, 140, 105, 70};
  const sim::Colour armourColour{62, 160, 206, 70};
  const sim::Colour special{229, 211, 78, 70};
  // Takes the colour by value, so the background bars keep their alpha of 70.
  const auto opaque = [](sim::Colour colour) {
    colour.alpha = 220;
    return colour;
  };
  return {Rect(0.1064f, 0.851f, 0.18f, 0.21f, {0, 0, 0, 150}),
          Rect(0.1064f, 0.843f, 0.17f, 0.1796f, {200, 200, 200, 150}),
          Bar(0.021f, 1200.0f, 100.0f, health),
          Bar(0.107f, 2460.0f, 100.0f, armourColour),
          Bar(0.1503f, 2460.0f, 100.0f, special),
          Bar(0.021f, 1200.0f, static_cast<float>(shownHealth), opaque(health)),
          Bar(0.107f, 2460.0f, static_cast<float>(armour), opaque(armourColour)),
          Bar(0.1503f, 2460.0f, meter, opaque(special))};
}

sim::Draw CompassArrow(float heading) {
  // Sprites turn clockwise by their rotation, so heading 90 is passed as -90 and the arrow points
  // left.
  return sim::SpriteDraw{"UP_ARROW", 0.1064f, 0.851f, 0.03f, 0.03f, -heading, {-1, -1, -1, 230}};
}

std::vector<sim::Draw> WantedStars(int level) {
  const float starX[] = {0.925f, 0.94f, 0.95500004f, 0.97f, 0.985f};
  std::vector<sim::Draw> stars;
  for (int k = 0; k < level && k < 5; ++k) {
    stars.push_back(
        sim::SpriteDraw{"FAVORITE_STAR", starX[k], 0.03f, 0.017f, 0.024f, 0.0f, {-1, -1, -1, 200}});
  }
  return stars;
}

sim::Draw Tint(sim::Colour colour) {
  // Centred on the corner, a size of 2 reaches from -1 to 1 and so covers the visible 0 to 1.
  return Rect(0.0f, 0.0f, 2.0f, 2.0f, colour);
}

sim::Draw Flash(std::int32_t alpha) {
  return Rect(0.0f, 0.0f, 2.0f, 2.0f, {255, 255, 255, alpha});
}

sim::FrameSnapshot OverlayFrame(std::uint64_t frame, std::uint32_t shownHealth,
                                std::uint32_t armour, float meter, float heading) {
  sim::FrameSnapshot snapshot;
  snapshot.frame = frame;
  snapshot.viewPosition = {0.0f, -4.0f, 2.0f};
  snapshot.viewRotation = {-8.0f, 0.0f, heading};
  // The game's health stands 100 above the shown one: 100 on the bar is 200 here.
  snapshot.health = static_cast<std::int32_t>(shownHealth) + 100;
  snapshot.armour = static_cast<std::int32_t>(armour);
  snapshot.hudHidden = true;
  snapshot.draws = StatusBars(shownHealth, armour, meter);
  snapshot.draws.push_back(CompassArrow(heading));
  for (const sim::Draw& star : WantedStars(2)) {
    snapshot.draws.push_back(star);
  }
  return snapshot;
}

}  // namespace render_test
