// The picture writer's files, decoded again: what the PNGs hold, which frames
// are written, and the errors of a folder that cannot take them.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <string>

#include <unistd.h>

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_STATIC
#include <stb/stb_image.h>

#include "sim/render/ContactSheet.h"
#include "sim/render/FramePicture.h"
#include "sim/render/Pictures.h"
#include "tests/render/PluginDraws.h"

namespace {

namespace fs = std::filesystem;

// A decoded picture that owns its pixels; they must be released by stbi_image_free, as stb_image
// allocated them. They stay null until Decode fills them, and Decode asks for three bytes a pixel
// whatever the file holds, which At counts on.
struct Png {
  int width = 0;
  int height = 0;
  std::unique_ptr<unsigned char, decltype(&stbi_image_free)> pixels{nullptr, stbi_image_free};

  struct Rgb {
    double red;
    double green;
    double blue;
  };
  // Rows follow each other without padding: in a picture 1280 wide, pixel (80, 680) starts at byte
  // (680 * 1280 + 80) * 3 = 2611440. Both coordinates must lie inside the picture.
  Rgb At(int x, int y) const {
    const unsigned char* p = pixels.get() + (static_cast<std::size_t>(y) * width + x) * 3;
    return {static_cast<double>(p[0]), static_cast<double>(p[1]), static_cast<double>(p[2])};
  }
};

Png Decode(const fs::path& file) {
  Png png;
  int channels = 0;
  png.pixels.reset(stbi_load(file.c_str(), &png.width, &png.height, &channels, 3));
  if (!png.pixels) {
    throw std::runtime_error("cannot decode " + file.string());
  }
  return png;
}

// A colour laid over another with alpha 0..255.
Png::Rgb Over(Png::Rgb below, double red, double green, double blue, double alpha) {
  // Black at alpha 150 over a channel of 100 gives a = 0.588 and leaves 41.2. Nothing is rounded
  // between layers, so calls can be stacked in drawing order.
  const double a = alpha / 255.0;
  return {below.red + (red - below.red) * a, below.green + (green - below.green) * a,
          below.blue + (blue - below.blue) * a};
}

// One step of tolerance: the ground is read from a picture already rounded to bytes, and the
// picture held against it was rounded on its own.
void ExpectColour(const Png::Rgb& got, const Png::Rgb& expected, const char* where) {
  EXPECT_NEAR(got.red, expected.red, 1.0) << where;
  EXPECT_NEAR(got.green, expected.green, 1.0) << where;
  EXPECT_NEAR(got.blue, expected.blue, 1.0) << where;
}

class PicturesTest : public testing::Test {
 protected:
  void SetUp() override {
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("halvenor-pictures-" + std::string(test->name()) + "-" + std::to_string(::getpid()));
    // Clears what an earlier process with the same id may have left. The folder is not made again
    // here, so the writer has to create it.
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path dir_;
};

// Health 200 and heading 0: the health bar runs from x 0.021 to 0.1043 (pixels
// 27 to 133) at y 0.94 to 0.95 (677 to 684); the arrow, 38 by 22 pixels about
// (136.2, 612.7), has its shaft below its centre.
TEST_F(PicturesTest, FrameHoldsTheHealthBarAndTheArrowInTheirColours) {
  const sim::FrameSnapshot overlay = render_test::OverlayFrame(0, 100, 50, 100.0f, 0.0f);
  // The same world without draws: its picture gives the ground on which the expected colours are
  // built up.
  sim::FrameSnapshot worldOnly = overlay;
  worldOnly.draws.clear();
  worldOnly.frame = 1;
  {
    sim::PictureWriter writer(dir_, 2, {0, 1}, {0, 1});
    writer.AddFrame(overlay);
    writer.AddFrame(worldOnly);
    writer.Finish();
  }
  const Png picture = Decode(dir_ / "frames" / "00000.png");
  const Png world = Decode(dir_ / "frames" / "00001.png");
  ASSERT_EQ(picture.width, 1280);
  ASSERT_EQ(picture.height, 720);

  // Outer radar box, health background, health bar.
  Png::Rgb bar = Over(world.At(80, 680), 0, 0, 0, 150);
  // The inner radar box ends at y 0.843 + 0.0898 = 0.9328, pixel 671.6, so row 680 lies below it
  // and its grey is not among these layers.
  bar = Over(bar, 95, 140, 105, 70);
  bar = Over(bar, 95, 140, 105, 220);
  ExpectColour(picture.At(80, 680), bar, "health bar");

  // Outer box, inner box, then the arrow in white (-1) at alpha 230.
  Png::Rgb arrow = Over(world.At(136, 618), 0, 0, 0, 150);
  arrow = Over(arrow, 200, 200, 200, 150);
  arrow = Over(arrow, 255, 255, 255, 230);
  ExpectColour(picture.At(136, 618), arrow, "arrow shaft");
  // Beside the shaft the arrow leaves the radar box showing.
  Png::Rgb box = Over(world.At(126, 618), 0, 0, 0, 150);
  // Column 126 is ten pixels left of the arrow's centre, within the sprite's half width of 19, so
  // this looks at the empty part of the texture and not past the sprite's edge.
  box = Over(box, 200, 200, 200, 150);
  ExpectColour(picture.At(126, 618), box, "beside the shaft");
}

TEST_F(PicturesTest, WritesEveryKthFrameTheSheetAndTheTimeline) {
  {
    sim::PictureWriter writer(dir_, 12, {0, 11}, {0, 5, 10});
    for (std::uint64_t frame = 0; frame < 12; ++frame) {
      writer.AddFrame(render_test::OverlayFrame(frame, 100, 0, 50.0f, 10.0f * frame));
    }
    writer.Finish();
  }
  for (const char* name : {"00000.png", "00005.png", "00010.png"}) {
    EXPECT_TRUE(fs::exists(dir_ / "frames" / name)) << name;
  }
  // Frame 11 is here to show that the run's last frame gets no picture merely for being last.
  for (const char* name : {"00001.png", "00004.png", "00011.png"}) {
    EXPECT_FALSE(fs::exists(dir_ / "frames" / name)) << name;
  }
  const Png sheet = Decode(dir_ / "sheet.png");
  EXPECT_EQ(sheet.width, sim::render::SheetLayout::Width());
  EXPECT_EQ(sheet.height, sim::render::SheetLayout::Height(12));
  const Png timeline = Decode(dir_ / "timeline.png");
  EXPECT_EQ(timeline.width, 1280);
  EXPECT_EQ(timeline.height, 720);
}

// Names as wide as the run's last frame, five digits at least, so that they
// sort in frame order past frame 99999 too.
TEST_F(PicturesTest, PictureNamesSortInFrameOrder) {
  // The width steps up between 100000 and 100001 frames: the last frame is 99999 in the one, five
  // digits, and 100000 in the other, six, so frame 7 becomes 000007.
  struct {
    std::uint64_t runFrames;
    std::uint64_t frame;
    const char* name;
  } cases[] = {{3, 2, "00002.png"},
               {100000, 99999, "99999.png"},
               {100001, 7, "000007.png"},
               {200000, 150000, "150000.png"},
               {12345678, 45, "00000045.png"}};
  for (const auto& test : cases) {
    fs::remove_all(dir_);
    {
      // One frame is enough for a run of millions, since the width of the name follows from the
      // run's length and not from the frames added.
      sim::PictureWriter writer(dir_, test.runFrames, {test.frame, test.frame}, {test.frame});
      writer.AddFrame(render_test::OverlayFrame(test.frame, 100, 0, 50.0f, 0.0f));
      writer.Finish();
    }
    EXPECT_TRUE(fs::exists(dir_ / "frames" / test.name)) << test.name;
  }
}

TEST_F(PicturesTest, NoFramesWhenKIsZeroButSheetAndTimeline) {
  {
    sim::PictureWriter writer(dir_, 3, {0, 2}, {});
    for (std::uint64_t frame = 0; frame < 3; ++frame) {
      writer.AddFrame(render_test::OverlayFrame(frame, 100, 0, 50.0f, 0.0f));
    }
    writer.Finish();
  }
  // An empty set leaves out the frames folder itself, not just the files in it.
  EXPECT_FALSE(fs::exists(dir_ / "frames"));
  EXPECT_TRUE(fs::exists(dir_ / "sheet.png"));
  EXPECT_TRUE(fs::exists(dir_ / "timeline.png"));
}

TEST_F(PicturesTest, FolderThatIsAFileIsRefused) {
  fs::create_directories(dir_);
  std::ofstream(dir_ / "taken") << "a file";
  EXPECT_THROW(sim::PictureWriter(dir_ / "taken", 10, {0, 9}, {0}), fs::filesystem_error);
}

TEST_F(PicturesTest, FrameThatCannotBeWrittenIsReportedByName) {
  sim::PictureWriter writer(dir_, 4, {0, 3}, {0, 1, 2, 3});
  // The constructor has succeeded by now. Putting a file where the folder was makes the failure
  // appear only when a picture is written.
  fs::remove_all(dir_ / "frames");
  std::ofstream(dir_ / "frames") << "not a folder";
  try {
    // The error may come out of a later AddFrame or of Finish, so both stand inside the try; in
    // either case it has to name the first frame.
    for (std::uint64_t frame = 0; frame < 4; ++frame) {
      writer.AddFrame(render_test::OverlayFrame(frame, 100, 0, 50.0f, 0.0f));
    }
    writer.Finish();
    FAIL() << "no error";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("00000.png"), std::string::npos) << error.what();
  }
}

}  // namespace
