// Which frames the contact sheet shows, and what lands in its cells.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "sim/render/ContactSheet.h"

namespace {

using sim::render::SheetLayout;

struct PickCase {
  std::string name;
  sim::FrameWindow window;
  std::vector<std::uint64_t> pictures;
  std::vector<std::uint64_t> frames;
};

// Every k-th frame of the window, counted from frame 0 as --picture-every does.
std::vector<std::uint64_t> Every(std::uint64_t k, sim::FrameWindow window) {
  std::vector<std::uint64_t> frames;
  for (std::uint64_t frame = (window.from + k - 1) / k * k; frame <= window.to; frame += k) {
    frames.push_back(frame);
  }
  return frames;
}

const PickCase pickCases[] = {
    {"OneFrame", {0, 0}, {0}, {0}},
    {"FewerFramesThanCells", {0, 4}, {}, {0, 1, 2, 3, 4}},
    {"ExactlyADozen", {0, 11}, {}, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11}},
    {"EvenlySpreadEndsIncluded", {0, 22}, {}, {0, 2, 4, 6, 8, 10, 12, 14, 16, 18, 20, 22}},
    // Steps of 17/11 frames, each pick the nearest frame.
    {"UnevenStepsRoundToTheNearestFrame", {0, 17}, {}, {0, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17}},
    // 12 pictures written (0, 10, ..., 110): the sheet takes exactly those.
    {"ExactlyADozenPictures",
     {0, 119},
     Every(10, {0, 119}),
     {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110}},
    // 100 pictures, the last at 990: every pick has its picture.
    {"PicksAmongPictures",
     {0, 999},
     Every(10, {0, 999}),
     {0, 90, 180, 270, 360, 450, 540, 630, 720, 810, 900, 990}},
    // Only 10 pictures: the sheet spreads over all frames up to the last one run.
    {"TooFewPictures", {0, 99}, Every(10, {0, 99}), {0, 9, 18, 27, 36, 45, 54, 63, 72, 81, 90, 99}},
    // A window's sheet covers the window alone.
    {"AShortWindowShowsEachOfItsFrames", {448, 452}, {}, {448, 449, 450, 451, 452}},
    {"AWindowSpreadsOverItself",
     {1000, 1110},
     {},
     {1000, 1010, 1020, 1030, 1040, 1050, 1060, 1070, 1080, 1090, 1100, 1110}},
    // Pictures every 30th frame, 1020 to 1980, within frames 1000 to 2000.
    {"AWindowPicksAmongItsPictures",
     {1000, 2000},
     Every(30, {1000, 2000}),
     {1020, 1110, 1200, 1290, 1380, 1470, 1530, 1620, 1710, 1800, 1890, 1980}},
    // Chosen pictures that are not evenly spaced: still picked among them.
    {"PicksAmongChosenPictures",
     {0, 2399},
     {448, 449, 450, 451, 452, 660, 700, 800, 900, 1000, 1100, 1200, 1300},
     {448, 449, 450, 451, 452, 660, 800, 900, 1000, 1100, 1200, 1300}},
};

void PrintTo(const PickCase& c, std::ostream* out) {
  *out << c.name;
}

class Picks : public testing::TestWithParam<PickCase> {};

TEST_P(Picks, FramesAcrossTheWindow) {
  const PickCase& c = GetParam();
  EXPECT_EQ(sim::render::SheetFrames(c.window, c.pictures), c.frames);
}

INSTANTIATE_TEST_SUITE_P(ContactSheet, Picks, testing::ValuesIn(pickCases),
                         [](const auto& tested) { return tested.param.name; });

bool SameRgb(sim::render::Rgb a, sim::render::Rgb b) {
  return a.red == b.red && a.green == b.green && a.blue == b.blue;
}

// The cell of the second frame, shrunk to a quarter, in the second column;
// the first frame never came and its cell is not filled with anything added.
TEST(ContactSheet, CellsHoldTheirFramesShrunk) {
  const sim::render::Rgb red{220, 30, 30};
  const sim::render::Rgb blue{20, 40, 210};
  sim::render::ContactSheet sheet({0, 40, 80});
  sim::render::Canvas frame40(1280, 720, red);
  frame40.FillBox({0, 0, 4, 4}, {blue, 1.0f});
  sheet.Add(40, frame40);
  sheet.Add(80, sim::render::Canvas(1280, 720, blue));
  const sim::render::Canvas picture = sheet.Render();

  ASSERT_EQ(picture.Width(), SheetLayout::Width());
  ASSERT_EQ(picture.Height(), SheetLayout::Height(3));
  const int x = SheetLayout::PictureX(1);
  const int y = SheetLayout::PictureY(1);
  EXPECT_EQ(x, SheetLayout::PictureX(0) + SheetLayout::cellWidth + SheetLayout::gap);
  EXPECT_EQ(y, SheetLayout::PictureY(0));
  // Its top-left 4x4 block became one blue pixel, the rest stayed red to the cell's edge.
  EXPECT_TRUE(SameRgb(picture.At(x, y), blue));
  EXPECT_TRUE(SameRgb(picture.At(x + 1, y), red));
  EXPECT_TRUE(
      SameRgb(picture.At(x + SheetLayout::cellWidth - 1, y + SheetLayout::cellHeight - 1), red));
  EXPECT_FALSE(
      SameRgb(picture.At(x + SheetLayout::cellWidth, y + SheetLayout::cellHeight - 1), red));
  EXPECT_TRUE(
      SameRgb(picture.At(SheetLayout::PictureX(2) + 100, SheetLayout::PictureY(2) + 100), blue));
  const sim::render::Rgb missing =
      picture.At(SheetLayout::PictureX(0) + 160, SheetLayout::PictureY(0) + 150);
  EXPECT_FALSE(SameRgb(missing, red));
  EXPECT_FALSE(SameRgb(missing, blue));
}

}  // namespace
