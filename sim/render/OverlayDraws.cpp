/*
 * Scales draws from fractions of the screen to pixels and paints them on a canvas. DrawAll hands
 * each draw, by the type it holds, to DrawRect or DrawSprite, and both get their paint from
 * PaintOf. A rectangle becomes one box, while a sprite becomes a test run on points inside a box
 * that encloses it at its rotation.
 */
#include "sim/render/OverlayDraws.h"

#include <algorithm>
#include <cmath>
#include <variant>

#include "sim/render/StandInTextures.h"
#include "sim/world/PortableMath.h"

namespace sim::render {

float ColourChannel(std::int32_t value) {
  // Tested before the clamp, which would turn -1 into 0; -2 does become 0, and 300 becomes 255.
  if (value == -1) {
    return 255.0f;
  }
  return static_cast<float>(std::clamp(value, 0, 255));
}

Paint PaintOf(const Colour& colour) {
  // Colours stay in 0..255 but opacity runs 0..1, so an alpha of 51 gives 0.2.
  return {{ColourChannel(colour.red), ColourChannel(colour.green), ColourChannel(colour.blue)},
          ColourChannel(colour.alpha) / 255.0f};
}

void DrawRect(Canvas& canvas, const RectDraw& rect) {
  const float width = static_cast<float>(canvas.Width());
  const float height = static_cast<float>(canvas.Height());
  const float halfWidth = rect.width * 0.5f;
  const float halfHeight = rect.height * 0.5f;
  canvas.FillBox({(rect.x - halfWidth) * width, (rect.y - halfHeight) * height,
                  (rect.x + halfWidth) * width, (rect.y + halfHeight) * height},
                 PaintOf(rect.colour));
}

void DrawSprite(Canvas& canvas, const SpriteDraw& sprite) {
  // Turned in pixels, not in fractions, so that a square texture stays square.
  const float centreX = sprite.x * static_cast<float>(canvas.Width());
  const float centreY = sprite.y * static_cast<float>(canvas.Height());
  const float pixelWidth = sprite.width * static_cast<float>(canvas.Width());
  const float pixelHeight = sprite.height * static_cast<float>(canvas.Height());
  // Written as a negated "greater than" so that a NaN size returns here too; the sampling below
  // divides by both sizes.
  if (!(pixelWidth > 0.0f) || !(pixelHeight > 0.0f)) {
    return;
  }
  const CosSin turn = PortableCosSinDegrees(sprite.rotation);
  const auto cosine = static_cast<float>(turn.cos);
  const auto sine = static_cast<float>(turn.sin);
  // Half the size of the upright box round the turned sprite, plus a pixel of margin. A 100 by 40
  // sprite turned by 90 degrees reaches 21 across and 51 down.
  const float reachX = 0.5f * (std::abs(pixelWidth * cosine) + std::abs(pixelHeight * sine)) + 1.0f;
  const float reachY = 0.5f * (std::abs(pixelWidth * sine) + std::abs(pixelHeight * cosine)) + 1.0f;
  const TextureShape shape = StandInTexture(sprite.texture);
  // With y pointing down, turning by +angle on screen is clockwise; each sample
  // is turned back into the texture's own frame.
  auto inside = [&](float px, float py) {
    const float dx = px - centreX;
    const float dy = py - centreY;
    const float u = (dx * cosine + dy * sine) / pixelWidth + 0.5f;
    const float v = (dy * cosine - dx * sine) / pixelHeight + 0.5f;
    // The bounds are checked before the shape is asked, because PlainBox accepts every point and
    // would fill the whole enclosing box.
    return u >= 0.0f && u < 1.0f && v >= 0.0f && v < 1.0f && shape(u, v);
  };
  canvas.FillShape({centreX - reachX, centreY - reachY, centreX + reachX, centreY + reachY},
                   PaintOf(sprite.colour), inside);
}

namespace {

// std::visit needs a call for each type a Draw can hold, so a new kind of draw needs an overload
// here.
struct DrawOnto {
  Canvas& canvas;
  void operator()(const RectDraw& rect) const { DrawRect(canvas, rect); }
  void operator()(const SpriteDraw& sprite) const { DrawSprite(canvas, sprite); }
};

}  // namespace

void DrawAll(Canvas& canvas, const std::vector<Draw>& draws) {
  for (const Draw& draw : draws) {
    std::visit(DrawOnto{canvas}, draw);
  }
}

}  // namespace sim::render
