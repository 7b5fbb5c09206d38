// Writes a canvas as an 8-bit RGB PNG.
#pragma once

#include <filesystem>

#include "sim/render/Canvas.h"

namespace sim::render {

// Throws std::runtime_error naming the file when it cannot be written.
void WritePng(const std::filesystem::path& file, const Canvas& canvas);

}  // namespace sim::render
