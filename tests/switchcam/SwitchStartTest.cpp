// F3 and the start of the switch sequence: the pass that yields inside the
// start, and the key rules around a running sequence.
#include <algorithm>

#include "tests/switchcam/SwitchTest.h"

namespace halvenor_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// The trace of a frame from its F3 read on.
std::vector<std::string> FromF3Read(std::vector<std::string> trace) {
  auto f3 = std::find(trace.begin(), trace.end(), "key " + std::to_string(f3Key));
  return {f3, trace.end()};
}

using SwitchStartTest = SwitchTest;

// With the overlay on, F4 and F3 go down together: the overlay shows from that
// pass on, and what it drew before the wait must not come again after it.
class SwitchStartPassTest : public SwitchTest, public ::testing::WithParamInterface<bool> {};

TEST_P(SwitchStartPassTest, StartYieldsAfterTheGroundProbeAndGoesOnInTheNextFrame) {
  const bool overlayOn = GetParam();
  if (overlayOn) {
    RunFrame({f4Key, f3Key});
  } else {
    RunFrame({f3Key});
  }
  RunFrame();

  std::vector<std::string> beforeWait = Trace(0);
  EXPECT_EQ(std::count(beforeWait.begin(), beforeWait.end(), "HIDE_HUD_AND_RADAR_THIS_FRAME"),
            overlayOn ? 1 : 0);
  EXPECT_THAT(FromF3Read(beforeWait),
              ElementsAre("key 114", "GENERATE_RANDOM_FLOAT_IN_RANGE",
                          "GENERATE_RANDOM_FLOAT_IN_RANGE", "GET_GROUND_Z_FOR_3D_COORD", "wait 0"));
  // The rest of the pass: no player lookup, no key read, no overlay, one wait at its end.
  EXPECT_THAT(Trace(1), ElementsAreArray(std::vector<std::string>{"GET_GAME_CAM",
                                                                  "GET_CAM_POS",
                                                                  "GET_CAM_ROT",
                                                                  "CREATE_CAM",
                                                                  "SET_CAM_POS",
                                                                  "SET_CAM_ROT",
                                                                  "SET_CAM_PROPAGATE",
                                                                  "ACTIVATE_SCRIPTED_CAMS",
                                                                  "SET_TIMECYCLE_MODIFIER",
                                                                  "SET_TIME_SCALE",
                                                                  "SETTIMERA",
                                                                  "SETTIMERB",
                                                                  "DRAW_RECT",
                                                                  "GET_CHAR_COORDINATES",
                                                                  "SET_CAM_POS",
                                                                  "POINT_CAM_AT_PED",
                                                                  "TIMERA",
                                                                  "TIMERB",
                                                                  "TIMERB",
                                                                  "DRAW_RECT",
                                                                  "wait 0"}));
  RunFrame();
  std::vector<std::string> next = Trace(2);
  ASSERT_FALSE(next.empty());
  EXPECT_EQ(next.front(), "GET_PLAYER_ID");
  EXPECT_EQ(std::count(next.begin(), next.end(), "HIDE_HUD_AND_RADAR_THIS_FRAME"),
            overlayOn ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Overlay, SwitchStartPassTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& test) {
                           return test.param ? "OverlayOn" : "OverlayOff";
                         });

TEST_F(SwitchStartTest, StartPassMakesItsCallsInOrder) {
  StartSequence();

  std::vector<std::string> beforeWait = LookupCalls();
  beforeWait.insert(beforeWait.end(), {"GENERATE_RANDOM_FLOAT_IN_RANGE(-1000, 1000, &)",
                                       "GENERATE_RANDOM_FLOAT_IN_RANGE(-1000, 1000, &)",
                                       "GET_GROUND_Z_FOR_3D_COORD(150, 230, 1000, &)"});
  EXPECT_THAT(Describe(CallsInFrame(0)), ElementsAreArray(beforeWait));
  Position firstStep{Eased(80.0f, 100.0f, 20.0f), Eased(220.0f, 200.0f, 20.0f),
                     Eased(30.0f, 12.5f + 5.0f, 20.0f)};
  EXPECT_THAT(Describe(CallsInFrame(1)),
              ElementsAreArray(std::vector<std::string>{
                  "GET_GAME_CAM(&)",
                  "GET_CAM_POS(0x6a, &, &, &)",
                  "GET_CAM_ROT(0x6a, &, &, &)",
                  "CREATE_CAM(14, &)",
                  "SET_CAM_POS(0x700, 80, 220, 30)",
                  "SET_CAM_ROT(0x700, -10, 0, 45)",
                  "SET_CAM_PROPAGATE(0x700, true)",
                  "ACTIVATE_SCRIPTED_CAMS(true, true)",
                  "SET_TIMECYCLE_MODIFIER(\"binocular\")",
                  "SET_TIME_SCALE(" + Num(0.1f) + ")",
                  "SETTIMERA(0)",
                  "SETTIMERB(0)",
                  // The tint, then the first step of stage 1, then the flash.
                  "DRAW_RECT(0, 0, 2, 2, 0, 175, 100, 50)",
                  "GET_CHAR_COORDINATES(0x51, &, &, &)",
                  SetCamPos(firstCam, firstStep),
                  "POINT_CAM_AT_PED(0x700, 0x51)",
                  "TIMERA()",
                  "TIMERB()",
                  "TIMERB()",
                  "DRAW_RECT(0, 0, 2, 2, 255, 255, 255, 255)",
              }));
}

TEST_F(SwitchStartTest, GameCameraThatWritesNothingLeavesHandleAndRotationAtZero) {
  host.Handle("GET_GAME_CAM", [](sim::NativeCall&) {});
  host.Handle("GET_CAM_ROT", [](sim::NativeCall&) {});
  StartSequence();

  Calls rest = SwitchCalls(1);
  EXPECT_EQ(Describe(*Named(rest, "GET_CAM_POS").at(0)), "GET_CAM_POS(0x0, &, &, &)");
  EXPECT_EQ(Describe(*Named(rest, "SET_CAM_ROT").at(0)), "SET_CAM_ROT(0x700, 0, 0, 0)");
}

TEST_F(SwitchStartTest, EveryStartDrawsANewDestinationAndCreatesANewCamera) {
  world.randomDraws = {150.0f, 230.0f, -999.5f, 0.25f};
  StartSequence();
  RunToEnd();
  RunFrame();
  StartSequence();

  Calls secondStart = SwitchCalls(host.Frame() - 2);
  EXPECT_EQ(Describe(*Named(secondStart, "GET_GROUND_Z_FOR_3D_COORD").at(0)),
            "GET_GROUND_Z_FOR_3D_COORD(-999.5, 0.25, 1000, &)");
  Calls rest = LastSwitchCalls();
  EXPECT_THAT(Names(Named(rest, "CREATE_CAM")), ElementsAre("CREATE_CAM"));
  EXPECT_EQ(Describe(*Named(rest, "SET_CAM_PROPAGATE").at(0)), "SET_CAM_PROPAGATE(0x701, true)");
}

// F3 around a running sequence, as key scripts over a whole run.
struct KeyCase {
  std::string name;
  bool heldAfterStart;  // F3 stays down from the press that started the sequence
  bool downInStage3;    // F3 down on a pass of stage 3
  bool heldPastEnd;     // F3 down from then on, past the end of the sequence
};
void PrintTo(const KeyCase& c, std::ostream* out) {
  *out << c.name;
}

class SwitchKeyTest : public SwitchTest, public ::testing::WithParamInterface<KeyCase> {
 protected:
  void RunPassWithF3(bool down, std::uint32_t timerA) {
    if (down) {
      RunPass(timerA, {f3Key});
    } else {
      RunPass(timerA, {});
    }
  }
};

TEST_P(SwitchKeyTest, F3StartsOnlyFromIdleAndOnlyAfterARelease) {
  const KeyCase& c = GetParam();
  RunFrame({f3Key});
  RunPassWithF3(c.heldAfterStart, 0);
  RunPassWithF3(c.heldAfterStart, stageEnds);  // stage 1 ends
  RunPassWithF3(c.heldAfterStart, stageEnds);  // stage 2 ends
  RunPassWithF3(c.downInStage3, 0);
  Calls inStage3 = LastSwitchCalls();
  EXPECT_THAT(Named(inStage3, "GENERATE_RANDOM_FLOAT_IN_RANGE"), IsEmpty());
  EXPECT_THAT(Named(inStage3, "CREATE_CAM"), IsEmpty());
  EXPECT_EQ(CamPositions(inStage3).size(), 1u) << "stage 3 goes on";

  if (c.heldPastEnd) {
    RunToEnd({f3Key});
    RunFrames(10, {f3Key});
  } else {
    RunToEnd();
    RunFrames(10);
  }
  Calls afterEnd;
  for (std::uint64_t frame = host.Frame() - 10; frame < host.Frame(); ++frame) {
    Calls calls = SwitchCalls(frame);
    afterEnd.insert(afterEnd.end(), calls.begin(), calls.end());
  }
  EXPECT_THAT(Named(afterEnd, "GENERATE_RANDOM_FLOAT_IN_RANGE"), IsEmpty());
  EXPECT_THAT(Named(afterEnd, "CREATE_CAM"), IsEmpty());

  RunFrame();
  RunFrame({f3Key});
  RunFrame();
  EXPECT_EQ(Named(LastSwitchCalls(), "CREATE_CAM").size(), 1u)
      << "a press after a release starts the next sequence";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SwitchKeyTest,
    ::testing::Values(KeyCase{"HeldFromStartPastEnd", true, true, true},
                      KeyCase{"PressedDuringSequence", false, true, false},
                      KeyCase{"PressedDuringSequenceHeldPastEnd", false, true, true}),
    [](const ::testing::TestParamInfo<KeyCase>& test) { return test.param.name; });

// F3 on the first idle pass after a sequence starts the next one only when the
// latch saw it up on some pass since it last fired, the end pass included.
struct EndKeyCase {
  std::string name;
  bool downWhileRunning;  // on each pass from the start up to the end pass
  bool downOnEndPass;
  bool startsRightAfter;
};
void PrintTo(const EndKeyCase& c, std::ostream* out) {
  *out << c.name;
}

class SwitchEndKeyTest : public SwitchTest, public ::testing::WithParamInterface<EndKeyCase> {
 protected:
  // The camera starts straight above the player and the destination lies 5
  // units off; with timer A past every stage the sixth pass ends the sequence.
  static constexpr int endPass = 6;

  void SetUp() override {
    SwitchTest::SetUp();
    world.gameCamPos = {100.0f, 200.0f, 30.0f};
    world.randomDraws = {103.0f, 204.0f, 103.0f, 204.0f};
  }
  void RunStagePass(bool f3Down) {
    if (f3Down) {
      RunPass(stageEnds, {f3Key});
    } else {
      RunPass(stageEnds);
    }
  }
};

TEST_P(SwitchEndKeyTest, F3OnThePassAfterTheEndStartsOnlyAfterTheLatchSawItUp) {
  const EndKeyCase& c = GetParam();
  StartSequence();
  for (int pass = 1; pass < endPass; ++pass) {
    RunStagePass(c.downWhileRunning);
  }
  RunStagePass(c.downOnEndPass);
  ASSERT_EQ(Named(LastSwitchCalls(), "DESTROY_CAM").size(), 1u) << "this pass ends the sequence";
  EXPECT_THAT(Named(LastSwitchCalls(), "GENERATE_RANDOM_FLOAT_IN_RANGE"), IsEmpty());

  RunStagePass(true);
  EXPECT_EQ(Named(LastSwitchCalls(), "GENERATE_RANDOM_FLOAT_IN_RANGE").size(),
            c.startsRightAfter ? 2u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, SwitchEndKeyTest,
    ::testing::Values(EndKeyCase{"HeldFromTheStartingPress", true, true, false},
                      EndKeyCase{"UpFromTheStartOn", false, false, true},
                      EndKeyCase{"PressedOnTheEndPass", false, true, false},
                      EndKeyCase{"ReleasedOnTheEndPass", true, false, true}),
    [](const ::testing::TestParamInfo<EndKeyCase>& test) { return test.param.name; });

}  // namespace
}  // namespace halvenor_test
