// The radar frame and the three bars: eleven calls per overlay frame, in order.
#include "tests/overlay/OverlayTest.h"

namespace halvenor_test {
namespace {

class StatusBarsTest : public OverlayTest {
 protected:
  // The status bar calls of the last frame: the eleven after the texture loads
  // or the player lookup.
  std::vector<std::string> LastFrameStatusBars() const {
    std::vector<std::string> frame = Describe(LastFrameCalls());
    auto first = std::find(frame.begin(), frame.end(), StatusBars(0, 0, 0)[0]);
    return {first, first + std::min<std::ptrdiff_t>(11, frame.end() - first)};
  }
};

TEST_F(StatusBarsTest, EveryOverlayFrameMakesTheElevenCallsAfterTheLookup) {
  SetCharacter(200, 100);
  SwitchOverlayOn();
  RunFrame();
  std::vector<std::string> expected = PlayerLookup();
  Append(expected, StatusBars(100.0f, 100.0f, 100.0f));
  std::vector<std::string> frame = Describe(LastFrameCalls());
  ASSERT_GE(frame.size(), expected.size());
  EXPECT_EQ(std::vector<std::string>(frame.begin(), frame.begin() + 14), expected);
}

TEST_F(StatusBarsTest, BarsAtOneHundredCoverTheirBackgrounds) {
  SetCharacter(200, 100);
  SwitchOverlayOn();
  Calls rects = Named(LastFrameCalls(), "DRAW_RECT");
  ASSERT_EQ(rects.size(), 8u);
  for (int bar = 0; bar < 3; ++bar) {
    EXPECT_EQ(Words(*rects[5 + bar]).at(0), Words(*rects[2 + bar]).at(0)) << "bar " << bar;
    EXPECT_EQ(Words(*rects[5 + bar]).at(2), Words(*rects[2 + bar]).at(2)) << "bar " << bar;
  }
}

struct HealthCase {
  const char* name;
  std::int32_t health;
  float shown;
};

void PrintTo(const HealthCase& tested, std::ostream* out) {
  *out << tested.name;
}

class HealthBar : public StatusBarsTest, public ::testing::WithParamInterface<HealthCase> {};

TEST_P(HealthBar, ShowsHealthLessOneHundredWithinRange) {
  SetCharacter(GetParam().health, 0);
  SwitchOverlayOn();
  EXPECT_EQ(LastFrameStatusBars(), StatusBars(GetParam().shown, 0.0f, 100.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Health, HealthBar,
    ::testing::Values(HealthCase{"Zero", 0, 0.0f}, HealthCase{"NinetyNine", 99, 0.0f},
                      HealthCase{"Hundred", 100, 0.0f}, HealthCase{"HundredAndOne", 101, 1.0f},
                      HealthCase{"TwoHundred", 200, 100.0f},
                      HealthCase{"TwoHundredFifty", 250, 150.0f},
                      HealthCase{"ThreeHundred", 300, 200.0f},
                      HealthCase{"ThreeHundredAndOne", 301, 0.0f},
                      HealthCase{"Negative", -50, 0.0f}, HealthCase{"Lowest", INT32_MIN, 0.0f}),
    CaseName());

struct ArmourCase {
  const char* name;
  std::int32_t armour;
  float shown;
};

void PrintTo(const ArmourCase& tested, std::ostream* out) {
  *out << tested.name;
}

class ArmourBar : public StatusBarsTest, public ::testing::WithParamInterface<ArmourCase> {};

TEST_P(ArmourBar, ShowsArmourAsUnsignedWithoutClamp) {
  SetCharacter(100, GetParam().armour);
  SwitchOverlayOn();
  EXPECT_EQ(LastFrameStatusBars(), StatusBars(0.0f, GetParam().shown, 100.0f));
}

INSTANTIATE_TEST_SUITE_P(
    Armour, ArmourBar,
    ::testing::Values(ArmourCase{"Zero", 0, 0.0f}, ArmourCase{"Hundred", 100, 100.0f},
                      ArmourCase{"TwoHundredFifty", 250, 250.0f},
                      // Read as unsigned: -1 is 4294967295, which rounds to 2^32.
                      ArmourCase{"AllBitsSet", -1, 4294967296.0f},
                      ArmourCase{"HighBitOnly", INT32_MIN, 2147483648.0f},
                      // 2^24 + 1 has no float of its own: rounded to nearest even.
                      ArmourCase{"BeyondFloatPrecision", 16777217, 16777216.0f}),
    CaseName());

TEST_F(StatusBarsTest, UnwrittenHealthAndArmourDrawEmptyBars) {
  SetCharacter(250, 80);
  SwitchOverlayOn();
  host.Handle("GET_CHAR_HEALTH", [](sim::NativeCall&) {});
  host.Handle("GET_CHAR_ARMOUR", [](sim::NativeCall&) {});
  RunFrame();
  EXPECT_EQ(LastFrameStatusBars(), StatusBars(0.0f, 0.0f, 100.0f));
}

TEST_F(StatusBarsTest, MeterJustAboveOneHundredDrawsPastItsBackground) {
  SetCharacter(100, 0);
  SwitchOverlayOn();
  RunFrame({tabKey});  // arms the ability
  RunFrame();          // drains once
  RunFrame({tabKey});  // refills, drains and ends
  // The meter as the plug-in should hold it, step by step in single precision.
  float meter = 100.0f - 0.7f;
  meter = meter + 0.1f;
  meter = meter - 0.7f;
  int framesToFull = 0;
  while (100.0f > meter) {
    meter = meter + 0.1f;
    ++framesToFull;
  }
  ASSERT_GT(meter, 100.0f);
  RunFrames(framesToFull);
  EXPECT_EQ(LastFrameStatusBars(), StatusBars(0.0f, 0.0f, meter));
  RunFrame();
  // The whole frame, the meter at rest: one HUD hide, then the arrow and the
  // wanted question, which this world leaves unanswered.
  std::vector<std::string> frame = PlayerLookup();
  Append(frame, StatusBars(0.0f, 0.0f, meter));
  Append(frame,
         {Call("GET_GAME_CAM", {Out()}), Call("GET_CAM_ROT", {Handle(0), Out(), Out(), Out()}),
          Arrow(-0.0f), WantedQuestion(0)});
  EXPECT_EQ(Describe(LastFrameCalls()), frame);
  Calls rects = Named(LastFrameCalls(), "DRAW_RECT");
  ASSERT_EQ(rects.size(), 8u);
  EXPECT_GT(FloatArg(*rects[7], 2), FloatArg(*rects[4], 2));
}

}  // namespace
}  // namespace halvenor_test
