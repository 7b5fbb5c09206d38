// --pictures SET: which frames of a window a set names, and the one message
// each malformed set gets.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sim/run/PictureSet.h"

namespace {

using Frames = std::vector<std::uint64_t>;

struct WithinCase {
  std::string set;
  sim::FrameWindow window;
  Frames frames;
};

const WithinCase withinCases[] = {
    {"660", {0, 2399}, {660}},
    {"448-452", {0, 2399}, {448, 449, 450, 451, 452}},
    {"0-100/30", {0, 2399}, {0, 30, 60, 90}},
    // Items in any order and overlapping give each frame once, in order.
    {"660,448-452,450,0-2400/600", {0, 2399}, {0, 448, 449, 450, 451, 452, 600, 660, 1200, 1800}},
    // A stride counts from the range's start, not from the window's.
    {"5-100/10", {40, 62}, {45, 55}},
    {"0-2400/30", {448, 452}, {450}},
    // Ranges past the run or outside the window name no frame of it.
    {"2000-9000", {0, 2004}, {2000, 2001, 2002, 2003, 2004}},
    {"10-20,30", {21, 29}, {}},
    // The last frame of a range is a frame of it; a huge stride cannot wrap round.
    {"0-4294967296/4294967296", {0, 4294967296}, {0, 4294967296}},
    {"5-10/18446744073709551615", {7, 20}, {}},
    {"18446744073709551615", {0, 18446744073709551615u}, {18446744073709551615u}},
};

TEST(PictureSet, NamesTheFramesOfTheWindow) {
  for (const WithinCase& test : withinCases) {
    EXPECT_EQ(sim::PictureSet::Parse(test.set).FramesWithin(test.window), test.frames)
        << test.set << " in " << test.window.from << " to " << test.window.to;
  }
}

TEST(PictureSet, EveryKthCountsFromFrameZero) {
  EXPECT_EQ(sim::PictureSet::EveryKth(30).FramesWithin({448, 540}), (Frames{450, 480, 510, 540}));
  EXPECT_EQ(sim::PictureSet::EveryKth(1).FramesWithin({3, 5}), (Frames{3, 4, 5}));
  EXPECT_EQ(sim::PictureSet::EveryKth(0).FramesWithin({0, 99}), Frames{});
}

TEST(PictureSet, AMalformedItemIsNamed) {
  const std::string notAFrame = "\" is not a frame, a range A-B or a strided range A-B/S";
  struct {
    std::string set;
    std::string message;
  } cases[] = {
      {"448-x", "\"448-x" + notAFrame},
      {"448,,660", "\"" + notAFrame},
      {"", "\"" + notAFrame},
      {"660,", "\"" + notAFrame},
      {"-5", "\"-5" + notAFrame},
      {"1-2-3", "\"1-2-3" + notAFrame},
      {"0-10/", "\"0-10/" + notAFrame},
      {"0-10/3/2", "\"0-10/3/2" + notAFrame},
      {" 5", "\" 5" + notAFrame},
      {"+5", "\"+5" + notAFrame},
      {"99999999999999999999", "\"99999999999999999999" + notAFrame},
      {"452-448", "\"452-448\" ends before it starts"},
      {"0-100/0", "\"0-100/0\" has a stride of 0"},
  };
  for (const auto& test : cases) {
    try {
      sim::PictureSet::Parse(test.set);
      ADD_FAILURE() << test.set << ": no error";
    } catch (const std::invalid_argument& error) {
      EXPECT_EQ(std::string(error.what()), test.message) << test.set;
    }
  }
}

}  // namespace
