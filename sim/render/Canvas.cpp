#include "sim/render/Canvas.h"

#include <emmintrin.h>

#include <algorithm>
#include <cmath>

namespace sim::render {

Canvas::Canvas(int width, int height, Rgb fill)
    : width_(width),
      height_(height),
      pixels_(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), fill) {}

void Canvas::Blend(int x, int y, const Paint& paint, float coverage) {
  const float weight = std::clamp(paint.opacity * coverage, 0.0f, 1.0f);
  Rgb& pixel = pixels_[Index(x, y)];
  pixel.red += (paint.rgb.red - pixel.red) * weight;
  pixel.green += (paint.rgb.green - pixel.green) * weight;
  pixel.blue += (paint.rgb.blue - pixel.blue) * weight;
}

// Pixels of a row or column of the given size touched by [low, high); none for
// a NaN or an empty interval.
Canvas::Span Canvas::Clip(float low, float high, int size) {
  if (!(high > low)) {
    return {};
  }
  const float last = static_cast<float>(size - 1);
  return {static_cast<int>(std::clamp(std::floor(low), 0.0f, last + 1.0f)),
          static_cast<int>(std::clamp(std::ceil(high) - 1.0f, -1.0f, last))};
}

namespace {

// How much of the unit interval [i, i+1) lies within [low, high).
float Overlap(int i, float low, float high) {
  const float from = std::max(static_cast<float>(i), low);
  const float to = std::min(static_cast<float>(i + 1), high);
  return std::max(0.0f, to - from);
}

// As SSE's max, min and truncation do it, for the channels past the last four
// RowBytes takes at once: not a number gives 0.
std::uint8_t ToByte(float channel) {
  const float low = channel > 0.0f ? channel : 0.0f;
  const float clamped = low < 255.0f ? low : 255.0f;
  return static_cast<std::uint8_t>(static_cast<std::int32_t>(clamped + 0.5f));
}

// Four channels rounded to 0..255, as 32-bit integers.
__m128i FourToBytes(const float* channels) {
  const __m128 low = _mm_max_ps(_mm_loadu_ps(channels), _mm_setzero_ps());
  const __m128 clamped = _mm_min_ps(low, _mm_set1_ps(255.0f));
  return _mm_cvttps_epi32(_mm_add_ps(clamped, _mm_set1_ps(0.5f)));
}

}  // namespace

void Canvas::FillBox(const PixelBox& box, const Paint& paint) {
  const Span columns = Clip(box.left, box.right, width_);
  const Span rows = Clip(box.top, box.bottom, height_);
  for (int y = rows.first; y <= rows.last; ++y) {
    const float rowShare = Overlap(y, box.top, box.bottom);
    for (int x = columns.first; x <= columns.last; ++x) {
      Blend(x, y, paint, rowShare * Overlap(x, box.left, box.right));
    }
  }
}

void Canvas::RowBytes(int y, std::uint8_t* __restrict out) const {
  static_assert(sizeof(Rgb) == 3 * sizeof(float));
  // The row's channels as one run of floats, sixteen at a time.
  const float* __restrict channels = &pixels_[Index(0, y)].red;
  const int count = 3 * width_;
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i low = _mm_packs_epi32(FourToBytes(channels + i), FourToBytes(channels + i + 4));
    const __m128i high =
        _mm_packs_epi32(FourToBytes(channels + i + 8), FourToBytes(channels + i + 12));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(low, high));
  }
  for (; i < count; ++i) {
    out[i] = ToByte(channels[i]);
  }
}

Canvas Canvas::Shrunk(int factor) const {
  Canvas small(width_ / factor, height_ / factor);
  const float share = 1.0f / static_cast<float>(factor * factor);
  for (int y = 0; y < small.height_; ++y) {
    for (int x = 0; x < small.width_; ++x) {
      Rgb sum;
      for (int dy = 0; dy < factor; ++dy) {
        for (int dx = 0; dx < factor; ++dx) {
          const Rgb& pixel = At(x * factor + dx, y * factor + dy);
          sum.red += pixel.red;
          sum.green += pixel.green;
          sum.blue += pixel.blue;
        }
      }
      small.Set(x, y, {sum.red * share, sum.green * share, sum.blue * share});
    }
  }
  return small;
}

void Canvas::Paste(const Canvas& other, int x, int y) {
  for (int row = 0; row < other.height_; ++row) {
    for (int column = 0; column < other.width_; ++column) {
      const int tx = x + column;
      const int ty = y + row;
      if (tx >= 0 && ty >= 0 && tx < width_ && ty < height_) {
        Set(tx, ty, other.At(column, row));
      }
    }
  }
}

}  // namespace sim::render
