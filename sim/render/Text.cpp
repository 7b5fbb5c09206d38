#include "sim/render/Text.h"

#include <string>
#include <vector>

#include <stb/stb_easy_font.h>

namespace sim::render {

namespace {

// The font's vertex: x, y, z, then four colour bytes.
struct FontVertex {
  float x;
  float y;
  float z;
  unsigned char colour[4];
};
static_assert(sizeof(FontVertex) == 16);

// The font indexes a table by character, so anything outside printable ASCII becomes '?'.
std::string Printable(std::string_view text) {
  std::string printable(text);
  for (char& c : printable) {
    if (c < 32 || c > 126) {
      c = '?';
    }
  }
  return printable;
}

}  // namespace

void DrawText(Canvas& canvas, float x, float y, std::string_view text, float scale,
              const Paint& paint) {
  std::string printable = Printable(text);
  // No character takes more than 16 quads of the font.
  std::vector<FontVertex> vertices((printable.size() + 1) * 64);
  const int quads = stb_easy_font_print(0.0f, 0.0f, printable.data(), nullptr, vertices.data(),
                                        static_cast<int>(vertices.size() * sizeof(FontVertex)));
  for (int quad = 0; quad < quads; ++quad) {
    const FontVertex& first = vertices[static_cast<std::size_t>(quad) * 4];
    const FontVertex& opposite = vertices[static_cast<std::size_t>(quad) * 4 + 2];
    canvas.FillBox(
        {x + first.x * scale, y + first.y * scale, x + opposite.x * scale, y + opposite.y * scale},
        paint);
  }
}

float TextWidth(std::string_view text, float scale) {
  std::string printable = Printable(text);
  return static_cast<float>(stb_easy_font_width(printable.data())) * scale;
}

}  // namespace sim::render
