#include "sim/render/PngFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <stdexcept>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "sim/files/WriteError.h"

namespace sim::render {

namespace {

// One fixed filter ("sub") and shorter match searches: several times faster than
// the encoder's defaults, and smaller on these smooth pictures.
const bool encoderSettings = [] {
  stbi_write_force_png_filter = 1;
  stbi_write_png_compression_level = 4;
  return true;
}();

void AppendToStream(void* context, void* data, int size) {
  static_cast<std::ofstream*>(context)->write(static_cast<const char*>(data), size);
}

}  // namespace

void WritePng(const std::filesystem::path& file, const Canvas& canvas) {
  errno = 0;
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  const std::vector<std::uint8_t> bytes = canvas.Bytes();
  const bool encoded =
      out && stbi_write_png_to_func(AppendToStream, &out, canvas.Width(), canvas.Height(), 3,
                                    bytes.data(), canvas.Width() * 3) != 0;
  out.close();
  if (!encoded || !out) {
    throw std::runtime_error("cannot write " + file.string() + ": " + std::strerror(WriteError()));
  }
}

}  // namespace sim::render
