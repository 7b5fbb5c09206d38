// Writes a canvas as an 8-bit RGB PNG. The encoding is fixed (each row "sub"
// filtered, zlib's run-length strategy), so that every build of the simulator
// writes the same bytes for the same picture.
#pragma once

#include <cstdint>
#include <filesystem>
#include <vector>

#include "sim/render/Canvas.h"

namespace sim::render {

// The whole PNG file.
std::vector<std::uint8_t> EncodePng(const Canvas& canvas);

// Throws std::runtime_error naming the file when it cannot be written.
void WritePng(const std::filesystem::path& file, const Canvas& canvas);

}  // namespace sim::render
