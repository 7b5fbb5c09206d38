/*
 * Recolours a canvas in place, each pixel from its own colour and its distance from the centre.
 * GradeByFilter picks the grade by name, and GradeAll applies it, adding up distances from two
 * tables of squared offsets so that only a square root is left to do per pixel.
 */
#include "sim/render/ScreenFilter.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sim::render {

namespace {

float Luma(Rgb c) {
  return 0.299f * c.red + 0.587f * c.green + 0.114f * c.blue;
}

// Eases from 0 at from to 1 at to, with 0.5 halfway. The two must differ, as their difference is a
// divisor.
float SmoothStep(float from, float to, float x) {
  const float t = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// Squared offsets from the centre of the screen along one side, in half
// widths: 0 at the centre of the screen, 1 at the middle of its left and right edges.
std::vector<float> SquaredOffsets(int pixels, float halfWidth) {
  std::vector<float> squares(static_cast<std::size_t>(pixels));
  const float centre = 0.5f * static_cast<float>(pixels);
  for (int i = 0; i < pixels; ++i) {
    const float offset = (static_cast<float>(i) + 0.5f - centre) / halfWidth;
    squares[static_cast<std::size_t>(i)] = offset * offset;
  }
  return squares;
}

Rgb Binocular(Rgb c, float fromCentre) {
  // Stretches contrast about 128, then dims: 128 becomes 102.4, while 0 would become -20.48 and is
  // held at 0.
  const float grey = std::max(0.0f, 0.8f * (128.0f + 1.2f * (Luma(c) - 128.0f)));
  const float edge = 1.0f - 0.85f * SmoothStep(0.62f, 0.95f, fromCentre);
  return {grey * 0.78f * edge, grey * edge, grey * 0.82f * edge};
}

Rgb Cabaret(Rgb c, float fromCentre) {
  const float grey = Luma(c);
  const float saturate = 1.35f;
  // Pushes each channel away from the pixel's grey, so a pure grey is unchanged here and gets its
  // tint only below: 100 becomes 160, 80, 135 before the edge darkens it.
  Rgb vivid{grey + (c.red - grey) * saturate, grey + (c.green - grey) * saturate,
            grey + (c.blue - grey) * saturate};
  const float edge = 1.0f - 0.35f * SmoothStep(0.7f, 1.2f, fromCentre);
  return {(vivid.red * 0.9f + 70.0f) * edge, (vivid.green * 0.7f + 10.0f) * edge,
          (vivid.blue * 0.8f + 55.0f) * edge};
}

// Over every pixel, with the grade inlined.
template <Rgb (*grade)(Rgb, float)>
void GradeAll(Canvas& canvas) {
  const float halfWidth = 0.5f * static_cast<float>(canvas.Width());
  const std::vector<float> across = SquaredOffsets(canvas.Width(), halfWidth);
  // Also divided by half the width, which keeps the dark edge round. At 1920 by 1080 the top edge
  // lies at about 0.56 and the corners at about 1.15.
  const std::vector<float> down = SquaredOffsets(canvas.Height(), halfWidth);
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      const float fromCentre =
          std::sqrt(across[static_cast<std::size_t>(x)] + down[static_cast<std::size_t>(y)]);
      canvas.Set(x, y, grade(canvas.At(x, y), fromCentre));
    }
  }
}

}  // namespace

void GradeByFilter(Canvas& canvas, const std::optional<std::string>& filter) {
  if (filter == "binocular") {
    GradeAll<Binocular>(canvas);
  } else if (filter == "cabaret") {
    GradeAll<Cabaret>(canvas);
  }
}

}  // namespace sim::render
