// Grades the world picture by the game's screen filter (timecycle modifier):
// "binocular" turns it to a cold, dim green with a round dark edge, "cabaret"
// to a warm, glowing pink. No filter, or any other name, leaves it as it is.
#pragma once

#include <optional>
#include <string>

#include "sim/render/Canvas.h"

namespace sim::render {

void GradeByFilter(Canvas& canvas, const std::optional<std::string>& filter);

}  // namespace sim::render
