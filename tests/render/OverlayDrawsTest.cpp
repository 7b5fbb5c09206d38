// Rectangles and sprites land where the natives place them: by their centre, in
// fractions of the screen, sprites turned clockwise by their rotation in degrees.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "sim/render/Canvas.h"
#include "sim/render/FramePicture.h"
#include "sim/render/OverlayDraws.h"

namespace {

using sim::render::Canvas;
using sim::render::frameHeight;
using sim::render::frameWidth;

struct Pixel {
  int x;
  int y;
};

bool Lit(const Canvas& canvas, Pixel p) {
  return canvas.At(p.x, p.y).red > 0.0f;
}
// Covered whole: rounds to 255 when written.
bool Full(const Canvas& canvas, Pixel p) {
  return canvas.At(p.x, p.y).red > 254.5f;
}

struct PlacementCase {
  std::string name;
  sim::Draw draw;
  std::vector<Pixel> fullyCovered;
  std::vector<Pixel> untouched;
};

// On a 1280x720 screen: a centre at (0.25, 0.75) is pixel (320, 540); a width
// of 0.1 is 128 pixels, a height of 0.1 is 72 pixels.
const PlacementCase placementCases[] = {
    {"RectByItsCentre",
     sim::RectDraw{0.25f, 0.75f, 0.1f, 0.1f, {255, 255, 255, 255}},
     {{256, 504}, {383, 504}, {256, 575}, {383, 575}, {320, 540}},
     {{255, 540}, {384, 540}, {320, 503}, {320, 576}}},
    {"SpriteByItsCentre",
     sim::SpriteDraw{"", 0.25f, 0.75f, 0.1f, 0.1f, 0.0f, {255, 255, 255, 255}},
     {{256, 504}, {383, 504}, {256, 575}, {383, 575}, {320, 540}},
     {{255, 540}, {384, 540}, {320, 503}, {320, 576}}},
    // 128 by 36 pixels turned a quarter: 36 wide and 128 high about (640, 360).
    {"SpriteTurnedAQuarter",
     sim::SpriteDraw{"", 0.5f, 0.5f, 0.1f, 0.05f, 90.0f, {255, 255, 255, 255}},
     {{640, 297}, {640, 422}, {623, 360}, {656, 360}},
     {{640, 295}, {640, 424}, {620, 360}, {660, 360}, {700, 360}}},
    {"SpriteTurnedHalfWayBackIsUnturned",
     sim::SpriteDraw{"", 0.5f, 0.5f, 0.1f, 0.05f, -180.0f, {255, 255, 255, 255}},
     {{577, 343}, {702, 376}},
     {{640, 330}, {640, 390}, {575, 360}, {705, 360}}},
    // The full-screen rectangle of the tint and the flash: centred on the top-left corner.
    {"TwoScreensFromTheCornerCoverTheScreen",
     sim::RectDraw{0.0f, 0.0f, 2.0f, 2.0f, {255, 255, 255, 255}},
     {{0, 0}, {1279, 0}, {0, 719}, {1279, 719}, {640, 360}},
     {}},
    {"EmptySizeDrawsNothing",
     sim::RectDraw{0.021f, 0.945f, 0.0f, 0.01f, {255, 255, 255, 255}},
     {},
     {{26, 680}, {27, 680}, {26, 676}}},
};

class Placement : public testing::TestWithParam<PlacementCase> {};

TEST_P(Placement, CoversExactlyItsPixels) {
  Canvas canvas(frameWidth, frameHeight);
  sim::render::DrawAll(canvas, {GetParam().draw});
  for (const Pixel& p : GetParam().fullyCovered) {
    EXPECT_TRUE(Full(canvas, p)) << "pixel " << p.x << ", " << p.y;
  }
  for (const Pixel& p : GetParam().untouched) {
    EXPECT_FALSE(Lit(canvas, p)) << "pixel " << p.x << ", " << p.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Draws, Placement, testing::ValuesIn(placementCases),
                         [](const auto& tested) { return tested.param.name; });

// The arrow texture points to the top of the sprite: its broad head lies on the
// tip's side of the centre, its narrow shaft on the other.
struct ArrowCase {
  std::string name;
  float rotation;
  float tipX;  // screen direction the tip points to, y downward
  float tipY;
};

const ArrowCase arrowCases[] = {
    {"UnturnedPointsUp", 0.0f, 0.0f, -1.0f},
    {"NinetyPointsRight", 90.0f, 1.0f, 0.0f},
    {"MinusNinetyPointsLeft", -90.0f, -1.0f, 0.0f},
    {"HalfTurnPointsDown", 180.0f, 0.0f, 1.0f},
    {"MinusTwoSeventyPointsRight", -270.0f, 1.0f, 0.0f},
};

class ArrowRotation : public testing::TestWithParam<ArrowCase> {};

TEST_P(ArrowRotation, HeadFacesTheTip) {
  // 128 by 128 pixels about (640, 360).
  Canvas canvas(frameWidth, frameHeight);
  sim::render::DrawSprite(
      canvas,
      {"UP_ARROW", 0.5f, 0.5f, 0.1f, 128.0f / 720.0f, GetParam().rotation, {255, 255, 255, 255}});
  const float tipX = GetParam().tipX;
  const float tipY = GetParam().tipY;
  // Beside the axis, 38 pixels out.
  const float sideX = -tipY;
  const float sideY = tipX;
  const auto at = [](float x, float y) {
    return Pixel{static_cast<int>(std::floor(640.0f + x)),
                 static_cast<int>(std::floor(360.0f + y))};
  };
  for (const float side : {-38.0f, 38.0f}) {
    EXPECT_TRUE(Full(canvas, at(6.0f * tipX + side * sideX, 6.0f * tipY + side * sideY)))
        << "head, side " << side;
    EXPECT_FALSE(Lit(canvas, at(-38.0f * tipX + side * sideX, -38.0f * tipY + side * sideY)))
        << "beside the shaft, side " << side;
  }
  EXPECT_TRUE(Full(canvas, at(-38.0f * tipX, -38.0f * tipY))) << "shaft";
  EXPECT_TRUE(Full(canvas, at(50.0f * tipX, 50.0f * tipY))) << "tip";
}

INSTANTIATE_TEST_SUITE_P(Sprites, ArrowRotation, testing::ValuesIn(arrowCases),
                         [](const auto& tested) { return tested.param.name; });

// Colour channels as the natives take them: -1 stands for 255, alpha weighs the
// colour over what lies beneath (here black).
struct ColourCase {
  std::string name;
  sim::Colour colour;
  sim::render::Rgb expected;
};

const ColourCase colourCases[] = {
    {"MinusOneIsFull", {-1, -1, -1, -1}, {255, 255, 255}},
    {"MinusOneBesideZero", {-1, 0, -1, 255}, {255, 0, 255}},
    {"ArrowWhiteAtAlpha230", {-1, -1, -1, 230}, {230, 230, 230}},
    {"MarkedReticleGrey",
     {50, 50, 50, 230},
     {50.0f * 230 / 255, 50.0f * 230 / 255, 50.0f * 230 / 255}},
    {"ZeroAlphaLeavesTheGround", {255, 255, 255, 0}, {0, 0, 0}},
};

class NativeColour : public testing::TestWithParam<ColourCase> {};

TEST_P(NativeColour, RectAndSpriteTakeIt) {
  const sim::Colour colour = GetParam().colour;
  const sim::Draw draws[] = {sim::RectDraw{0.5f, 0.5f, 0.1f, 0.1f, colour},
                             sim::SpriteDraw{"", 0.5f, 0.5f, 0.1f, 0.1f, 0.0f, colour}};
  for (const sim::Draw& draw : draws) {
    Canvas canvas(frameWidth, frameHeight);
    sim::render::DrawAll(canvas, {draw});
    const sim::render::Rgb got = canvas.At(640, 360);
    EXPECT_NEAR(got.red, GetParam().expected.red, 0.01f);
    EXPECT_NEAR(got.green, GetParam().expected.green, 0.01f);
    EXPECT_NEAR(got.blue, GetParam().expected.blue, 0.01f);
  }
}

INSTANTIATE_TEST_SUITE_P(Draws, NativeColour, testing::ValuesIn(colourCases),
                         [](const auto& tested) { return tested.param.name; });

TEST(DrawOrder, LaterDrawsLieOverEarlierOnes) {
  Canvas canvas(frameWidth, frameHeight);
  sim::render::DrawAll(canvas, {sim::RectDraw{0.5f, 0.5f, 0.2f, 0.2f, {255, 0, 0, 255}},
                                sim::RectDraw{0.5f, 0.5f, 0.1f, 0.1f, {0, 0, 255, 255}}});
  EXPECT_EQ(canvas.At(640, 360).blue, 255.0f);
  EXPECT_EQ(canvas.At(640, 360).red, 0.0f);
  EXPECT_EQ(canvas.At(640 + 100, 360).red, 255.0f);
}

}  // namespace
