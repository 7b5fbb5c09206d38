#include "sim/render/ScreenFilter.h"

#include <algorithm>
#include <cmath>

namespace sim::render {

namespace {

float Luma(Rgb c) {
  return 0.299f * c.red + 0.587f * c.green + 0.114f * c.blue;
}

float SmoothStep(float from, float to, float x) {
  const float t = std::clamp((x - from) / (to - from), 0.0f, 1.0f);
  return t * t * (3.0f - 2.0f * t);
}

// 0 at the centre of the screen, 1 at the middle of its left and right edges.
float DistanceFromCentre(const Canvas& canvas, int x, int y) {
  const float halfWidth = 0.5f * static_cast<float>(canvas.Width());
  const float dx = (static_cast<float>(x) + 0.5f - halfWidth) / halfWidth;
  const float dy =
      (static_cast<float>(y) + 0.5f - 0.5f * static_cast<float>(canvas.Height())) / halfWidth;
  return std::hypot(dx, dy);
}

Rgb Binocular(Rgb c, float fromCentre) {
  const float grey = std::max(0.0f, 0.8f * (128.0f + 1.2f * (Luma(c) - 128.0f)));
  const float edge = 1.0f - 0.85f * SmoothStep(0.62f, 0.95f, fromCentre);
  return {grey * 0.78f * edge, grey * edge, grey * 0.82f * edge};
}

Rgb Cabaret(Rgb c, float fromCentre) {
  const float grey = Luma(c);
  const float saturate = 1.35f;
  Rgb vivid{grey + (c.red - grey) * saturate, grey + (c.green - grey) * saturate,
            grey + (c.blue - grey) * saturate};
  const float edge = 1.0f - 0.35f * SmoothStep(0.7f, 1.2f, fromCentre);
  return {(vivid.red * 0.9f + 70.0f) * edge, (vivid.green * 0.7f + 10.0f) * edge,
          (vivid.blue * 0.8f + 55.0f) * edge};
}

}  // namespace

void GradeByFilter(Canvas& canvas, const std::optional<std::string>& filter) {
  if (!filter) {
    return;
  }
  Rgb (*grade)(Rgb, float) = nullptr;
  if (*filter == "binocular") {
    grade = Binocular;
  } else if (*filter == "cabaret") {
    grade = Cabaret;
  } else {
    return;
  }
  for (int y = 0; y < canvas.Height(); ++y) {
    for (int x = 0; x < canvas.Width(); ++x) {
      canvas.Set(x, y, grade(canvas.At(x, y), DistanceFromCentre(canvas, x, y)));
    }
  }
}

}  // namespace sim::render
