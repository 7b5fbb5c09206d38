// An RGB picture in floating point (0..255 per channel) that layers are
// alpha-blended onto; rounded to bytes only when written out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace sim::render {

struct Rgb {
  float red = 0.0f;
  float green = 0.0f;
  float blue = 0.0f;
};

// A colour with its opacity, 0 (clear) to 1 (opaque).
struct Paint {
  Rgb rgb;
  float opacity = 1.0f;
};

// A region of the canvas in pixel units: pixel (i, j) covers [i, i+1) x [j, j+1).
struct PixelBox {
  float left = 0.0f;
  float top = 0.0f;
  float right = 0.0f;
  float bottom = 0.0f;
};

class Canvas {
 public:
  Canvas(int width, int height, Rgb fill = {});

  int Width() const { return width_; }
  int Height() const { return height_; }

  Rgb At(int x, int y) const { return pixels_[Index(x, y)]; }
  void Set(int x, int y, Rgb colour) { pixels_[Index(x, y)] = colour; }
  // Lays paint over the pixel, weighted by how much of the pixel it covers (0..1).
  void Blend(int x, int y, const Paint& paint, float coverage = 1.0f);

  // An axis-aligned box, with partly covered edge pixels blended by their share.
  void FillBox(const PixelBox& box, const Paint& paint);

  // What a test of a whole pixel knows of a shape's samples in it.
  enum class Cover { none, all, some };

  // Any shape, given as an inside test on pixel coordinates: each pixel of the
  // bounding box is sampled on a grid x grid pattern.
  template <typename Inside>
  void FillShape(const PixelBox& bounds, const Paint& paint, Inside inside, int grid = 4) {
    FillShape(
        bounds, paint, inside, [](int, int) { return Cover::some; }, grid);
  }
  // The same, with a test of whole pixels that answers for all their samples
  // where it can: a pixel it finds outside or inside is not sampled.
  template <typename Inside, typename PixelCover>
  void FillShape(const PixelBox& bounds, const Paint& paint, Inside inside, PixelCover cover,
                 int grid = 4);

  // Row y's channels rounded to 0..255, into Width() * 3 bytes.
  void RowBytes(int y, std::uint8_t* out) const;

  // A copy shrunk by a whole factor, each pixel the mean of a factor x factor block.
  Canvas Shrunk(int factor) const;
  // Copies another canvas in with its top-left corner at (x, y), clipped.
  void Paste(const Canvas& other, int x, int y);

 private:
  std::size_t Index(int x, int y) const {
    return static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
           static_cast<std::size_t>(x);
  }
  struct Span {
    int first = 0;
    int last = -1;  // inclusive; empty when last < first
  };
  static Span Clip(float low, float high, int size);

  int width_;
  int height_;
  std::vector<Rgb> pixels_;
};

template <typename Inside, typename PixelCover>
void Canvas::FillShape(const PixelBox& bounds, const Paint& paint, Inside inside, PixelCover cover,
                       int grid) {
  const Span columns = Clip(bounds.left, bounds.right, width_);
  const Span rows = Clip(bounds.top, bounds.bottom, height_);
  const float step = 1.0f / static_cast<float>(grid);
  const float samples = static_cast<float>(grid * grid);
  for (int y = rows.first; y <= rows.last; ++y) {
    for (int x = columns.first; x <= columns.last; ++x) {
      const Cover whole = cover(x, y);
      if (whole == Cover::none) {
        continue;
      }
      if (whole == Cover::all) {
        Blend(x, y, paint);
        continue;
      }
      int hits = 0;
      for (int sy = 0; sy < grid; ++sy) {
        const float py = static_cast<float>(y) + (static_cast<float>(sy) + 0.5f) * step;
        for (int sx = 0; sx < grid; ++sx) {
          const float px = static_cast<float>(x) + (static_cast<float>(sx) + 0.5f) * step;
          hits += inside(px, py) ? 1 : 0;
        }
      }
      if (hits > 0) {
        Blend(x, y, paint, static_cast<float>(hits) / samples);
      }
    }
  }
}

}  // namespace sim::render
