// Plain ASCII labels in a small segment font, scaled by a whole or fractional factor.
#pragma once

#include <string_view>

#include "sim/render/Canvas.h"

namespace sim::render {

// (x, y) is the top-left corner of the text; scale 1 gives letters about 7 pixels high.
void DrawText(Canvas& canvas, float x, float y, std::string_view text, float scale,
              const Paint& paint);
float TextWidth(std::string_view text, float scale);

}  // namespace sim::render
