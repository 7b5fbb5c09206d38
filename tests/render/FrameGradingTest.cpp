// The world is graded by the screen filter; the game's HUD and the plug-in's
// draws lie over it ungraded, and the game's HUD shows only when not hidden.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <utility>

#include "sim/render/Canvas.h"
#include "sim/render/FramePicture.h"
#include "sim/render/ScreenFilter.h"

namespace {

using sim::render::Canvas;
using sim::render::Rgb;

// Equal channels, so a difference between them after grading comes from the filter, and the middle
// of the range leaves room to go up or down.
constexpr Rgb midGrey{128, 128, 128};

Canvas GradedGrey(const std::optional<std::string>& filter) {
  Canvas canvas(320, 180, midGrey);
  sim::render::GradeByFilter(canvas, filter);
  return canvas;
}

// A plain sum without weights: 0 for black, 765 for white.
float Brightness(Rgb c) {
  return c.red + c.green + c.blue;
}

struct UngradedCase {
  std::string name;
  std::optional<std::string> filter;
};

class NoGrade : public testing::TestWithParam<UngradedCase> {};

// Two opposite corners and the centre, since a filter may treat the edge differently from the
// middle. Equality is exact: the grading must not touch the pixel, not even by rounding.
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

// The input is one flat grey, so a corner under half as bright as the centre can only come from
// the filter's darkening towards the edge.
TEST(ScreenFilter, BinocularIsGreenAndDarkAtTheEdge) {
  const Canvas canvas = GradedGrey("binocular");
  const Rgb centre = canvas.At(160, 90);
  EXPECT_GT(centre.green, centre.red + 10.0f);
  EXPECT_GT(centre.green, centre.blue + 10.0f);
  EXPECT_LT(Brightness(canvas.At(0, 0)), 0.5f * Brightness(centre));
}

// Together the margins fix the order red, blue, green, with green clearly the weakest.
TEST(ScreenFilter, CabaretIsPinkAndWarm) {
  const Canvas canvas = GradedGrey("cabaret");
  const Rgb centre = canvas.At(160, 90);
  EXPECT_GT(centre.red, centre.green + 30.0f);
  EXPECT_GT(centre.blue, centre.green + 20.0f);
  EXPECT_GT(centre.red, centre.blue);
}

// The view stands 6 behind the origin and 2 up, tilted 10 degrees down. The HUD starts hidden, so
// a test that wants it has to switch it on.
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
  // Copied after the draw is added, so the two snapshots differ in the filter alone.
  sim::FrameSnapshot filtered = plain;
  filtered.filter = "binocular";
  const Canvas plainPicture = sim::render::RenderFrame(plain);
  const Canvas filteredPicture = sim::render::RenderFrame(filtered);
  // The world, away from the rectangle.
  const Rgb world = plainPicture.At(320, 360);
  const Rgb graded = filteredPicture.At(320, 360);
  // Red and blue are added up so that a shift in either one counts; the filter's tint is green.
  EXPECT_GT(std::abs(world.red - graded.red) + std::abs(world.blue - graded.blue), 20.0f);
  // The rectangle at (960, 360), white in both.
  for (const Canvas* picture : {&plainPicture, &filteredPicture}) {
    const Rgb drawn = picture->At(960, 360);
    // The draw is opaque, so exact white means that neither the filter nor the world behind it
    // shows through.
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
  // The radar may be lighter or darker than the world under it, so only the size of the difference
  // counts.
  EXPECT_GT(std::abs(Brightness(radarHidden) - Brightness(radarShown)), 30.0f);
  // The middle of the screen is the world alone either way.
  EXPECT_EQ(Brightness(hiddenPicture.At(640, 200)), Brightness(shownPicture.At(640, 200)));
}

struct OddViewCase {
  std::string name;
  sim::Vec3 viewPosition;
  sim::Vec3 viewRotation;
  sim::Vec3 playerPosition;
};

void PrintTo(const OddViewCase& c, std::ostream* out) {
  *out << c.name;
}

constexpr float nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// The last case is finite but close to the largest float, about 3.4e38: 3e38 minus -3e38 already
// overflows to infinity, so checking the inputs alone would not catch it.
const OddViewCase oddViewCases[] = {
    {"RotationNotANumber", {0.0f, -6.0f, 2.0f}, {nan, 0.0f, nan}, {}},
    {"PositionInfinite", {inf, -inf, 2.0f}, {-10.0f, 0.0f, 0.0f}, {}},
    {"PlayerNotANumber", {0.0f, -6.0f, 2.0f}, {-10.0f, 0.0f, 0.0f}, {nan, 0.0f, nan}},
    {"FarBeyondTheFields", {3e38f, -3e38f, 1e38f}, {-45.0f, 0.0f, 30.0f}, {}},
};

class OddView : public testing::TestWithParam<OddViewCase> {};

// Whatever the cameras were sent, every pixel has a colour, and the draws and
// the game's HUD still lie over the world.
TEST_P(OddView, StillAPicture) {
  sim::FrameSnapshot snapshot = LookingAhead();
  snapshot.viewPosition = GetParam().viewPosition;
  snapshot.viewRotation = GetParam().viewRotation;
  snapshot.playerPosition = GetParam().playerPosition;
  snapshot.hudHidden = false;
  snapshot.draws = {sim::RectDraw{0.75f, 0.5f, 0.1f, 0.1f, {255, 255, 255, 255}}};
  const Canvas picture = sim::render::RenderFrame(snapshot);
  // Bad pixels are counted and compared once, as an expectation for each of the 1280 x 720 pixels
  // could print hundreds of thousands of failures.
  int unpainted = 0;
  for (int y = 0; y < picture.Height(); ++y) {
    for (int x = 0; x < picture.Width(); ++x) {
      const Rgb c = picture.At(x, y);
      // One channel that is infinite or not a number makes the pixel count, and it counts once
      // however many channels are bad.
      unpainted += std::isfinite(c.red) && std::isfinite(c.green) && std::isfinite(c.blue) ? 0 : 1;
    }
  }
  EXPECT_EQ(unpainted, 0);
  // 0.75 of 1280 columns and 0.5 of 720 rows is (960, 360), inside the rectangle, which has to
  // stay pure white over whatever world was painted.
  EXPECT_EQ(Brightness(picture.At(960, 360)), 3.0f * 255.0f);
}

INSTANTIATE_TEST_SUITE_P(FramePicture, OddView, testing::ValuesIn(oddViewCases),
                         [](const auto& tested) { return tested.param.name; });

struct StandingCase {
  std::string name;
  sim::Vec3 centre;
  bool seen;
};

void PrintTo(const StandingCase& c, std::ostream* out) {
  *out << c.name;
}

class Standing : public testing::TestWithParam<StandingCase> {};

// From (0, -6, 2) looking 10 degrees down along +y, a character 16 ahead at
// eye level stands in rows 243 to 320 of the middle column, its front towards
// the view; one behind the view or under the ground changes no pixel.
TEST_P(Standing, CharactersStandAsBlocksWhereTheViewSeesThem) {
  const sim::FrameSnapshot empty = LookingAhead();
  sim::FrameSnapshot peopled = empty;
  // The only difference between the two snapshots, so a pixel that changes is the character's
  // doing.
  peopled.otherCharacters = {GetParam().centre};
  const Canvas without = sim::render::RenderFrame(empty);
  const Canvas with = sim::render::RenderFrame(peopled);
  auto same = [](Rgb a, Rgb b) { return a.red == b.red && a.green == b.green && a.blue == b.blue; };
  if (GetParam().seen) {
    // Row 282 is the middle of rows 243 to 320, well away from the block's upper and lower edges.
    const Rgb front = with.At(640, 282);
    EXPECT_NEAR(front.red, 60.0f, 2.0f);
    EXPECT_NEAR(front.green, 100.0f, 2.0f);
    EXPECT_NEAR(front.blue, 200.0f, 2.0f);
    EXPECT_FALSE(same(front, without.At(640, 282)));
    // Row 230 lies above the block's top at 243 and column 600 lies 40 to its left; both have to
    // match the empty picture exactly, so the block covers no more than its own place.
    EXPECT_TRUE(same(with.At(640, 230), without.At(640, 230))) << "above the head";
    EXPECT_TRUE(same(with.At(600, 282), without.At(600, 282))) << "beside it";
  } else {
    // The whole picture is compared, because a character drawn by mistake could turn up anywhere,
    // not just in the middle column.
    int changed = 0;
    for (int y = 0; y < with.Height(); ++y) {
      for (int x = 0; x < with.Width(); ++x) {
        changed += same(with.At(x, y), without.At(x, y)) ? 0 : 1;
      }
    }
    EXPECT_EQ(changed, 0);
  }
}

// With the view at y = -6, the first centre is 16 ahead and the second 4 behind. The third is in
// the same direction as the first but 6 lower, so it is the ground that has to hide it.
INSTANTIATE_TEST_SUITE_P(Backdrop, Standing,
                         testing::Values(StandingCase{"AheadOnTheRoad", {0.0f, 10.0f, 1.0f}, true},
                                         StandingCase{"BehindTheView", {0.0f, -10.0f, 1.0f}, false},
                                         StandingCase{
                                             "UnderTheGround", {0.0f, 10.0f, -5.0f}, false}),
                         [](const auto& tested) { return tested.param.name; });

}  // namespace
