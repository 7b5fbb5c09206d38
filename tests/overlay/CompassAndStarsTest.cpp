// The compass arrow against the camera's heading, and the wanted-level stars.
#include "tests/overlay/OverlayTest.h"

namespace halvenor_test {
namespace {

// The rotation answer checks for this handle, so a lookup with another one gets no heading at all.
constexpr std::uint32_t gameCam = 0xca3;

class CompassAndStarsTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    host.Handle("GET_GAME_CAM", [](sim::NativeCall& call) { call.Write(0, gameCam); });
  }
  // The heading goes in the third out slot and unrelated values in the other two, so reading the
  // wrong component would turn the arrow by 12.5 or -3 and fail the test.
  void SetHeading(float heading) {
    host.Handle("GET_CAM_ROT", [heading](sim::NativeCall& call) {
      if (call.Word(0) == gameCam) {
        call.WriteFloat(1, 12.5f);
        call.WriteFloat(2, -3.0f);
        call.WriteFloat(3, heading);
      }
    });
  }
  // Answers IS_WANTED_LEVEL_GREATER(player, n) from a list indexed by n.
  void SetAnswers(std::vector<bool> answers) {
    host.Handle("IS_WANTED_LEVEL_GREATER", [answers](sim::NativeCall& call) {
      // A negative level wraps to a huge index, so the size check below answers false for it, as
      // it does for a level past the end of the list.
      std::size_t level = static_cast<std::size_t>(call.Int(1));
      call.ReturnBool(call.Word(0) == playerIndex && level < answers.size() && answers[level]);
    });
  }
  // Level n is answered with wanted > n: a wanted level of 2 gives true, true, then false.
  void SetWantedLevel(int wanted) {
    std::vector<bool> answers;
    for (int level = 0; level < 8; ++level) {
      answers.push_back(wanted > level);
    }
    SetAnswers(answers);
  }
};

struct HeadingCase {
  const char* name;
  float heading;
};

void PrintTo(const HeadingCase& tested, std::ostream* out) {
  *out << tested.name;
}

class CompassHeading : public CompassAndStarsTest,
                       public ::testing::WithParamInterface<HeadingCase> {};

// The angle must not be reduced to one turn: 725.25 is expected as -725.25, not -5.25.
TEST_P(CompassHeading, ArrowTurnsByMinusTheHeadingUnwrapped) {
  SetHeading(GetParam().heading);
  // The answers are set before SwitchOverlayOn, because that call runs the frame examined below.
  SetWantedLevel(0);
  SwitchOverlayOn();
  std::vector<std::string> expected = {Call("GET_GAME_CAM", {Out()}),
                                       Call("GET_CAM_ROT", {Handle(gameCam), Out(), Out(), Out()}),
                                       Arrow(-GetParam().heading), WantedQuestion(0)};
  EXPECT_EQ(Describe(LastFrameCallsAfter("HIDE_HUD_AND_RADAR_THIS_FRAME")), expected);
}

INSTANTIATE_TEST_SUITE_P(Heading, CompassHeading,
                         ::testing::Values(HeadingCase{"Ninety", 90.0f},
                                           HeadingCase{"TwoHundredSeventy", 270.0f},
                                           HeadingCase{"MinusFortyFivePointFive", -45.5f},
                                           HeadingCase{"BeyondOneTurn", 725.25f}),
                         CaseName());

TEST_F(CompassAndStarsTest, HeadingZeroDrawsTheArrowUnturned) {
  SetHeading(0.0f);
  SetWantedLevel(0);
  SwitchOverlayOn();
  Calls sprites = Named(LastFrameCalls(), "DRAW_SPRITE");
  ASSERT_EQ(sprites.size(), 1u);
  // The sign flipped and nothing else: minus zero, not the zero of 0 - heading.
  EXPECT_EQ(sprites[0]->slots.at(5).word, 0x80000000u);
}

TEST_F(CompassAndStarsTest, UnwrittenRotationKeepsTheLastHeading) {
  SetHeading(90.0f);
  SetWantedLevel(0);
  SwitchOverlayOn();
  // The call now leaves its out slots untouched, so the second frame can draw -90 only from a
  // heading kept since the first.
  host.Handle("GET_CAM_ROT", [](sim::NativeCall&) {});
  RunFrame();
  EXPECT_EQ(Describe(*Named(LastFrameCalls(), "DRAW_SPRITE").at(0)), Arrow(-90.0f));
}

// A row ended by a no has one more question than stars. At five stars the two are equal, since the
// full row asks no sixth question.
struct WantedCase {
  const char* name;
  std::vector<bool> answers;  // IS_WANTED_LEVEL_GREATER by level
  int questions;
  int stars;
};

void PrintTo(const WantedCase& tested, std::ostream* out) {
  *out << tested.name;
}

class WantedStars : public CompassAndStarsTest, public ::testing::WithParamInterface<WantedCase> {};

TEST_P(WantedStars, AsksStarByStarAndStopsAtTheFirstNo) {
  SetHeading(0.0f);
  SetAnswers(GetParam().answers);
  SwitchOverlayOn();
  // The third x is 0.95500004, one float step above the float nearest 0.955 (0x3f747ae1).
  const float starX[] = {0.925f, 0.94f, std::bit_cast<float>(0x3f747ae2u), 0.97f, 0.985f};
  std::vector<std::string> expected;
  // LevelTwo builds question 0, the star at 0.925, question 1, the star at 0.94, then question 2,
  // whose no adds no star.
  for (int level = 0; level < GetParam().questions; ++level) {
    expected.push_back(WantedQuestion(level));
    if (level < GetParam().stars) {
      expected.push_back(Star(starX[level]));
    }
  }
  // The first DRAW_SPRITE is the arrow, so the questions and stars are what remains.
  EXPECT_EQ(Describe(LastFrameCallsAfter("DRAW_SPRITE")), expected);
}

// LevelSeven also says yes to levels 5 and 6, so a row that ran past five would show up as extra
// calls.
INSTANTIATE_TEST_SUITE_P(
    Wanted, WantedStars,
    ::testing::Values(WantedCase{"LevelZero", {false, false, false, false, false}, 1, 0},
                      WantedCase{"LevelOne", {true, false, false, false, false}, 2, 1},
                      WantedCase{"LevelTwo", {true, true, false, false, false}, 3, 2},
                      WantedCase{"LevelFive", {true, true, true, true, true}, 5, 5},
                      WantedCase{"LevelSeven", {true, true, true, true, true, true, true}, 5, 5},
                      WantedCase{"FalseAnswerEndsTheRow", {true, false, true, true, true}, 2, 1},
                      WantedCase{
                          "FirstAnswerFalseEndsAtOnce", {false, true, true, true, true}, 1, 0}),
    CaseName());

}  // namespace
}  // namespace halvenor_test
