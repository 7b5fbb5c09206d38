// The world is graded by the screen filter; the game's HUD and the plug-in's
// draws lie over it ungraded, and the game's HUD shows only when not hidden.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "sim/render/Canvas.h"
#include "sim/render/FramePicture.h"
#include "sim/render/ScreenFilter.h"

namespace {

using sim::render::Canvas;
using sim::render::Rgb;

constexpr Rgb midGrey{128, 128, 128};

Canvas GradedGrey(const std::optional<std::string>& filter) {
  Canvas canvas(320, 180, midGrey);
  sim::render::GradeByFilter(canvas, filter);
  return canvas;
}

float Brightness(Rgb c) {
  return c.red + c.green + c.blue;
}

struct UngradedCase {
  std::string name;
  std::optional<std::string> filter;
};

class NoGrade : public testing::TestWithParam<UngradedCase> {};

TEST_P(NoGrade, LeavesTheWorldAsItIs) {
  const Canvas canvas = GradedGrey(GetParam().filter);
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{160, 90}, std::pair{319, 179}}) {
    EXPECT_EQ(canvas.At(x, y).red, midGrey.red);
    EXPECT_EQ(canvas.At(x, y).green, midGrey.green);
    EXPECT_EQ(canvas.At(x, y).blue, midGrey.blue);
  }
}

INSTANTIATE_TEST_SUITE_P(ScreenFilter, NoGrade,
                         testing::Values(UngradedCase{"NoFilter", std::nullopt},
                                         UngradedCase{"UnknownFilter", "sepia"},
                                         UngradedCase{"NameIsCaseSensitive", "Binocular"}),
                         [](const auto& tested) { return tested.param.name; });

TEST(ScreenFilter, BinocularIsGreenAndDarkAtTheEdge) {
  const Canvas canvas = GradedGrey("binocular");
  const Rgb centre = canvas.At(160, 90);
  EXPECT_GT(centre.green, centre.red + 10.0f);
  EXPECT_GT(centre.green, centre.blue + 10.0f);
  EXPECT_LT(Brightness(canvas.At(0, 0)), 0.5f * Brightness(centre));
}

TEST(ScreenFilter, CabaretIsPinkAndWarm) {
  const Canvas canvas = GradedGrey("cabaret");
  const Rgb centre = canvas.At(160, 90);
  EXPECT_GT(centre.red, centre.green + 30.0f);
  EXPECT_GT(centre.blue, centre.green + 20.0f);
  EXPECT_GT(centre.red, centre.blue);
}

sim::FrameSnapshot LookingAhead() {
  sim::FrameSnapshot snapshot;
  snapshot.viewPosition = {0.0f, -6.0f, 2.0f};
  snapshot.viewRotation = {-10.0f, 0.0f, 0.0f};
  snapshot.health = 200;
  snapshot.armour = 50;
  snapshot.hudHidden = true;
  return snapshot;
}

TEST(FramePicture, FilterGradesTheWorldButNotTheDraws) {
  sim::FrameSnapshot plain = LookingAhead();
  plain.draws = {sim::RectDraw{0.75f, 0.5f, 0.1f, 0.1f, {255, 255, 255, 255}}};
  sim::FrameSnapshot filtered = plain;
  filtered.filter = "binocular";
  const Canvas plainPicture = sim::render::RenderFrame(plain);
  const Canvas filteredPicture = sim::render::RenderFrame(filtered);
  // The world, away from the rectangle.
  const Rgb world = plainPicture.At(320, 360);
  const Rgb graded = filteredPicture.At(320, 360);
  EXPECT_GT(std::abs(world.red - graded.red) + std::abs(world.blue - graded.blue), 20.0f);
  // The rectangle at (960, 360), white in both.
  for (const Canvas* picture : {&plainPicture, &filteredPicture}) {
    const Rgb drawn = picture->At(960, 360);
    EXPECT_EQ(drawn.red, 255.0f);
    EXPECT_EQ(drawn.green, 255.0f);
    EXPECT_EQ(drawn.blue, 255.0f);
  }
}

TEST(FramePicture, GameHudShowsOnlyWhenNotHidden) {
  sim::FrameSnapshot hidden = LookingAhead();
  sim::FrameSnapshot shown = hidden;
  shown.hudHidden = false;
  const Canvas hiddenPicture = sim::render::RenderFrame(hidden);
  const Canvas shownPicture = sim::render::RenderFrame(shown);
  // The game's radar sits in the lower left, where the overlay's radar frame goes.
  const Rgb radarHidden = hiddenPicture.At(136, 604);
  const Rgb radarShown = shownPicture.At(136, 604);
  EXPECT_GT(std::abs(Brightness(radarHidden) - Brightness(radarShown)), 30.0f);
  // The middle of the screen is the world alone either way.
  EXPECT_EQ(Brightness(hiddenPicture.At(640, 200)), Brightness(shownPicture.At(640, 200)));
}

}  // namespace
