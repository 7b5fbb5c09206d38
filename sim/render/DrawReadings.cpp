/*
 * Recovers what a frame shows from its draw list alone, by matching rectangles on colour, alpha
 * and place. Rects first narrows the mixed list to its rectangles, in drawn order. The readers
 * then scan those: the meter takes the first match, the flash the last, and the tint needs just
 * one.
 */
#include "sim/render/DrawReadings.h"

#include <cmath>

#include "overlay/MeterBar.h"
#include "sim/render/OverlayDraws.h"

namespace sim::render {

namespace {

constexpr Colour specialBarColour{specialColour.red, specialColour.green, specialColour.blue,
                                  barAlpha};

bool SameColour(const Colour& a, const Colour& b) {
  return ColourChannel(a.red) == ColourChannel(b.red) &&
         ColourChannel(a.green) == ColourChannel(b.green) &&
         ColourChannel(a.blue) == ColourChannel(b.blue) &&
         ColourChannel(a.alpha) == ColourChannel(b.alpha);
}

bool IsWhite(const Colour& c) {
  return ColourChannel(c.red) == 255.0f && ColourChannel(c.green) == 255.0f &&
         ColourChannel(c.blue) == 255.0f;
}

// The pointers lead into draws, so they hold only while that vector lives unchanged.
std::vector<const RectDraw*> Rects(const std::vector<Draw>& draws) {
  std::vector<const RectDraw*> rects;
  for (const Draw& draw : draws) {
    if (const auto* rect = std::get_if<RectDraw>(&draw)) {
      rects.push_back(rect);
    }
  }
  return rects;
}

}  // namespace

std::optional<float> SpecialMeterShown(const std::vector<Draw>& draws) {
  for (const RectDraw* rect : Rects(draws)) {
    // The bar grows rightwards from a fixed left edge; its background has another alpha.
    const float left = rect->x - 0.5f * rect->width;
    // A rectangle's x is its centre: x 0.5 and width 0.2 put the left edge at 0.4. The tolerance
    // absorbs float rounding.
    if (SameColour(rect->colour, specialBarColour) && std::abs(left - specialBarLeft) < 1e-4f) {
      return rect->width * specialBarScale;
    }
  }
  return std::nullopt;
}

bool IsFullScreen(const RectDraw& rect) {
  return rect.x == 0.0f && rect.y == 0.0f && rect.width == 2.0f && rect.height == 2.0f;
}

bool DrewTint(const std::vector<Draw>& draws) {
  for (const RectDraw* rect : Rects(draws)) {
    // Leaving white out keeps a flash of alpha 50 from reading as a tint.
    if (IsFullScreen(*rect) && ColourChannel(rect->colour.alpha) == 50.0f &&
        !IsWhite(rect->colour)) {
      return true;
    }
  }
  return false;
}

std::optional<int> FlashAlpha(const std::vector<Draw>& draws) {
  std::optional<int> alpha;
  for (const RectDraw* rect : Rects(draws)) {
    if (IsFullScreen(*rect) && IsWhite(rect->colour)) {
      // There is no early return, so a later flash overwrites an earlier one.
      alpha = static_cast<int>(ColourChannel(rect->colour.alpha));
    }
  }
  return alpha;
}

}  // namespace sim::render
