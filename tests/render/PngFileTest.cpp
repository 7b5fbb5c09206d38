// The PNG writer's files decode, with an ordinary decoder, to the canvas's
// pixels rounded to bytes, whatever the colours and the size.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "sim/render/Canvas.h"
#include "sim/render/PngFile.h"

namespace {

using sim::render::Canvas;

// Reports an undecodable file with ADD_FAILURE and returns no bytes, because the ASSERT macros fit
// only functions returning void. The caller's comparison then fails as well.
std::vector<std::uint8_t> Decoded(const std::vector<std::uint8_t>& png, int width, int height) {
  int decodedWidth = 0;
  int decodedHeight = 0;
  int channels = 0;
  // Asking for 0 channels keeps the file's own count, so that the check for 3 below means
  // something.
  std::unique_ptr<unsigned char, decltype(&stbi_image_free)> pixels{
      stbi_load_from_memory(png.data(), static_cast<int>(png.size()), &decodedWidth, &decodedHeight,
                            &channels, 0),
      stbi_image_free};
  if (!pixels) {
    ADD_FAILURE() << "not a PNG: " << stbi_failure_reason();
    return {};
  }
  EXPECT_EQ(decodedWidth, width);
  EXPECT_EQ(decodedHeight, height);
  EXPECT_EQ(channels, 3);
  return {pixels.get(), pixels.get() + static_cast<std::size_t>(width) * height * 3};
}

// The expected side of the comparisons: the canvas's own rounding, rows packed without padding.
// That rounding is itself held against written-out bytes in RoundsChannelsToTheNearestByte.
std::vector<std::uint8_t> CanvasBytes(const Canvas& canvas) {
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(canvas.Width()) * canvas.Height() * 3);
  for (int y = 0; y < canvas.Height(); ++y) {
    canvas.RowBytes(y, bytes.data() + static_cast<std::size_t>(y) * canvas.Width() * 3);
  }
  return bytes;
}

struct SizeCase {
  std::string name;
  int width;
  int height;
};

class PngRoundTrip : public testing::TestWithParam<SizeCase> {};

// Noise, with channels beyond 0..255 too: every byte of every row, the first
// pixel's included, survives the filter and the compression.
TEST_P(PngRoundTrip, DecodesToTheCanvasBytes) {
  const auto [name, width, height] = GetParam();
  Canvas canvas(width, height);
  // The fixed seed gives the same noise on each run, so a failure can be repeated.
  std::mt19937 random(7);
  std::uniform_real_distribution<float> channel(-20.0f, 275.0f);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      canvas.Set(x, y, {channel(random), channel(random), channel(random)});
    }
  }
  EXPECT_EQ(Decoded(sim::render::EncodePng(canvas), width, height), CanvasBytes(canvas));
}

// A row of 77 pixels is 231 bytes, no multiple of four, so any padding of rows would show.
INSTANTIATE_TEST_SUITE_P(PngFile, PngRoundTrip,
                         testing::Values(SizeCase{"OnePixel", 1, 1}, SizeCase{"OddSizes", 77, 13},
                                         SizeCase{"FullFrame", 1280, 720}),
                         [](const auto& tested) { return tested.param.name; });

TEST(PngFile, RoundsChannelsToTheNearestByte) {
  Canvas canvas(4, 1);
  canvas.Set(0, 0, {0.49f, 0.5f, 254.5f});
  canvas.Set(1, 0, {-3.0f, 300.0f, 127.51f});
  // 0.49 falls to 0 and 0.5 rises to 1; -3 and 300 are held to 0 and 255. The two pixels never set
  // stay black.
  EXPECT_EQ(CanvasBytes(canvas),
            (std::vector<std::uint8_t>{0, 1, 255, 0, 255, 128, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(Decoded(sim::render::EncodePng(canvas), 4, 1), CanvasBytes(canvas));
}

}  // namespace
