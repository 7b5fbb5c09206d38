// The stages of the switch sequence: what each pass calls, where the camera
// goes, and the pass that hands the view back.
#include <algorithm>
#include <cmath>
#include <set>

#include "tests/switchcam/SwitchTest.h"

namespace halvenor_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

// Squares and their sum in single precision, the root in double.
float HorizontalDistance(Position camera, Position destination) {
  float dx = camera.x - destination.x;
  float dy = camera.y - destination.y;
  float squares = dx * dx + dy * dy;
  return static_cast<float>(std::sqrt(static_cast<double>(squares)));
}

// The camera's path against the height table: eased-toward heights h + 5, then
// h + 135, h + 275, h + 415 rising, level flight, then ground + h + 425 and
// ground + h + 295 descending, with jumps of 100 up or down at each timed end.
struct PathCase {
  std::string name;
  std::vector<Position> closeInPed;  // where the player stands on each pass of stage 1
  Position gameCamPos;
  Position destination;  // x and y drawn at random; z unused
  float groundZ;
  int risePasses[3];     // passes of stages 2, 3 and 4
  int descendPasses[2];  // passes of stages 6 and 7
};
void PrintTo(const PathCase& c, std::ostream* out) {
  *out << c.name;
}

// What one pass should do, worked out from the tables.
struct PassPlan {
  Position ped;
  std::uint32_t timerA = 0;
  std::vector<Position> placed;     // SET_CAM_POS in order
  std::vector<Position> pointedAt;  // POINT_CAM_AT_COORD in order
  bool playerMoved = false;
};

std::vector<PassPlan> PlanPath(const PathCase& c) {
  std::vector<PassPlan> plan(1);
  Position parked{0.0f, 0.0f, -50.0f};  // the player after stage 1: no longer read
  Position camera = c.gameCamPos;
  plan.back().placed.push_back(camera);
  auto nextPass = [&] {
    plan.emplace_back();
    plan.back().ped = parked;
  };

  for (std::size_t pass = 0; pass < c.closeInPed.size(); ++pass) {
    if (pass > 0) {
      nextPass();
    }
    const Position& ped = c.closeInPed[pass];
    plan.back().ped = ped;
    camera = Eased(camera, {ped.x, ped.y, ped.z + 5.0f}, 20.0f);
    plan.back().placed.push_back(camera);
  }
  plan.back().timerA = 151;
  camera.z += 100.0f;
  plan.back().placed.push_back(camera);
  plan.back().pointedAt.push_back({camera.x, camera.y, 0.0f});

  const Position& lastPed = c.closeInPed.back();
  const float h = lastPed.z;
  const float riseHeights[3] = {h + 135.0f, h + 275.0f, h + 415.0f};
  // Stages 2 to 4 share one block, which runs once a pass: stage 2 steps on the
  // pass that ended stage 1, stages 3 and 4 on the pass after their stage began.
  for (int stage = 0; stage < 3; ++stage) {
    for (int pass = 0; pass < c.risePasses[stage]; ++pass) {
      if (pass > 0 || stage > 0) {
        nextPass();
      }
      camera = Eased(camera, {lastPed.x, lastPed.y, riseHeights[stage]}, 30.0f);
      plan.back().placed.push_back(camera);
    }
    plan.back().timerA = 151;
    camera.z += 100.0f;
    plan.back().placed.push_back(camera);
  }

  for (bool first = true;; first = false) {
    if (!first) {
      nextPass();
    }
    camera.x = Eased(camera.x, c.destination.x, 50.0f);
    camera.y = Eased(camera.y, c.destination.y, 50.0f);
    plan.back().pointedAt.push_back({camera.x, camera.y, 0.0f});
    plan.back().placed.push_back(camera);
    if (HorizontalDistance(camera, c.destination) < 20.0f) {
      break;
    }
  }
  plan.back().placed.push_back(camera);
  plan.back().playerMoved = true;

  const float descendHeights[2] = {c.groundZ + (h + 425.0f), c.groundZ + (h + 295.0f)};
  // Likewise stages 6 and 7: stage 6 steps on the pass of the arrival, stage 7
  // on the pass after stage 6 ended.
  for (int stage = 0; stage < 2; ++stage) {
    for (int pass = 0; pass < c.descendPasses[stage]; ++pass) {
      if (pass > 0 || stage > 0) {
        nextPass();
      }
      camera = Eased(camera, {c.destination.x, c.destination.y, descendHeights[stage]}, 30.0f);
      plan.back().placed.push_back(camera);
    }
    plan.back().timerA = 151;
    camera.z -= 100.0f;
    plan.back().placed.push_back(camera);
  }
  return plan;
}

// A world in which the camera starts straight above the player and the
// destination lies 5 units off: stage 5 arrives on its first pass.
class SwitchStagesTest : public SwitchTest {
 protected:
  void SetUp() override {
    SwitchTest::SetUp();
    world.gameCamPos = {100.0f, 200.0f, 30.0f};
    world.randomDraws = {103.0f, 204.0f};
  }
};

const std::vector<std::string> flashAtFullStrength = {"TIMERB()", "TIMERB()",
                                                      "DRAW_RECT(0, 0, 2, 2, 255, 255, 255, 255)"};

std::vector<std::string> Then(std::vector<std::string> calls,
                              const std::vector<std::string>& more) {
  calls.insert(calls.end(), more.begin(), more.end());
  return calls;
}

// The rows' camera placements, "SET_CAM_POS(0x700, ...)", filled in turn with
// the positions the plan works out.
std::vector<std::string> Placed(std::vector<std::string> calls,
                                const std::vector<Position>& placed) {
  auto next = placed.begin();
  for (std::string& call : calls) {
    if (call == "SET_CAM_POS(0x700, ...)") {
      call = next == placed.end() ? "a placement the plan lacks" : SetCamPos(firstCam, *next++);
    }
  }
  EXPECT_EQ(next, placed.end()) << "placements the row lacks";
  return calls;
}

TEST_F(SwitchStagesTest, EachStageEndsWithItsCallsAndTheNextTakesItsFirstStep) {
  const std::string riseTint = "DRAW_RECT(0, 0, 2, 2, 20, 175, 130, 50)";
  const std::string nextStepAndTimer[] = {"SET_CAM_POS(0x700, ...)", "TIMERA()"};
  const std::vector<std::string> timedEnd = {"SETTIMERB(0)", "SET_CAM_POS(0x700, ...)",
                                             "SETTIMERA(0)"};
  struct Row {
    std::string pass;
    std::vector<std::string> calls;
  };
  const Row rows[] = {
      {"stage 1 ends, stage 2 steps",
       Then({"DRAW_RECT(0, 0, 2, 2, 0, 175, 100, 50)", "GET_CHAR_COORDINATES(0x51, &, &, &)",
             "SET_CAM_POS(0x700, ...)", "POINT_CAM_AT_PED(0x700, 0x51)", "TIMERA()", "SETTIMERA(0)",
             "SETTIMERB(0)", "SET_CAM_POS(0x700, ...)", "SET_CAM_ROT(0x700, 0, 0, -90)",
             "SETTIMERA(0)", "POINT_CAM_AT_COORD(0x700, 100, 200, 0)", nextStepAndTimer[0],
             nextStepAndTimer[1]},
            flashAtFullStrength)},
      {"stage 2 ends", Then(Then({riseTint, "SET_CAM_POS(0x700, ...)", "TIMERA()"}, timedEnd),
                            flashAtFullStrength)},
      {"stage 3 ends", Then(Then({riseTint, "SET_CAM_POS(0x700, ...)", "TIMERA()"}, timedEnd),
                            flashAtFullStrength)},
      {"stage 4 ends, stage 5 arrives at once, stage 6 steps",
       Then(Then(Then({riseTint, "SET_CAM_POS(0x700, ...)", "TIMERA()"}, timedEnd),
                 {"POINT_CAM_AT_COORD(0x700, " + Num(Eased(100.0f, 103.0f, 50.0f)) + ", " +
                      Num(Eased(200.0f, 204.0f, 50.0f)) + ", 0)",
                  "SET_CAM_POS(0x700, ...)", "SETTIMERB(0)", "SET_CAM_POS(0x700, ...)",
                  "SETTIMERA(0)", "SET_CHAR_COORDINATES(0x51, 103, 204, 31.5)", nextStepAndTimer[0],
                  nextStepAndTimer[1]}),
            flashAtFullStrength)},
      {"stage 6 ends", Then(Then({riseTint, "SET_CAM_POS(0x700, ...)", "TIMERA()"}, timedEnd),
                            flashAtFullStrength)},
      {"stage 7 ends and so does the sequence",
       Then(Then(Then({riseTint, "SET_CAM_POS(0x700, ...)", "TIMERA()"}, timedEnd),
                 {"ACTIVATE_SCRIPTED_CAMS(false, false)", "DESTROY_CAM(0x700)",
                  "CLEAR_TIMECYCLE_MODIFIER()", "SET_TIME_SCALE(1)"}),
            flashAtFullStrength)},
      {"idle again: only the last flash", flashAtFullStrength},
  };
  // This world as a path: the player stands still, stage 2 and stage 6 take two
  // passes (each begins on the pass that ends the stage before), the others one.
  const Position ped = world.ped;
  const PathCase path{
      "", {ped, ped}, world.gameCamPos, {103.0f, 204.0f, 0.0f}, world.groundZ, {2, 1, 1}, {2, 1}};
  const std::vector<PassPlan> plan = PlanPath(path);
  ASSERT_EQ(plan.size(), std::size(rows)) << "the start pass, then one per row but the idle one";

  StartSequence();
  for (std::size_t pass = 1; pass <= std::size(rows); ++pass) {
    const Row& row = rows[pass - 1];
    RunPass(stageEnds);
    const std::vector<Position> placed =
        pass < plan.size() ? plan[pass].placed : std::vector<Position>{};
    EXPECT_THAT(Describe(LastFrameCalls()),
                ElementsAreArray(Then(LookupCalls(), Placed(row.calls, placed))))
        << row.pass;
  }
}

TEST_F(SwitchStagesTest, EachBlockSeesTheStageTheBlocksBeforeItLeft) {
  // Timer A always past the stage length: every timed stage ends on the first
  // test it makes, and one pass runs each block at most once.
  host.Handle("TIMERA", [](sim::NativeCall& c) { c.Return(stageEnds); });
  auto stageEndMarks = [](const Calls& calls) {
    std::vector<std::string> marks;
    for (const std::string& call : Describe(calls)) {
      for (const char* mark : {"SETTIMERB", "SET_CAM_ROT(0x700, 0, 0, -90)", "POINT_CAM_AT_COORD",
                               "SET_CHAR_COORDINATES", "ACTIVATE_SCRIPTED_CAMS(false"}) {
        if (call.starts_with(mark)) {
          marks.push_back(mark);
        }
      }
    }
    return marks;
  };

  StartSequence();
  EXPECT_THAT(stageEndMarks(LastSwitchCalls()),
              ElementsAre("SETTIMERB",  // start
                          "SETTIMERB", "SET_CAM_ROT(0x700, 0, 0, -90)", "POINT_CAM_AT_COORD",  // 1
                          "SETTIMERB"));                                                       // 2
  RunFrame();
  EXPECT_THAT(stageEndMarks(LastSwitchCalls()), ElementsAre("SETTIMERB"));  // 3
  RunFrame();
  EXPECT_THAT(stageEndMarks(LastSwitchCalls()),
              ElementsAre("SETTIMERB",                                                // 4
                          "POINT_CAM_AT_COORD", "SETTIMERB", "SET_CHAR_COORDINATES",  // 5
                          "SETTIMERB"));                                              // 6
  RunFrame();
  EXPECT_THAT(stageEndMarks(LastSwitchCalls()),
              ElementsAre("SETTIMERB", "ACTIVATE_SCRIPTED_CAMS(false"));  // 7, end
  RunFrame();
  EXPECT_THAT(stageEndMarks(LastSwitchCalls()), IsEmpty());
}

struct TimerCase {
  std::string name;
  std::uint32_t timerA;
  bool stageEnds;
};
void PrintTo(const TimerCase& c, std::ostream* out) {
  *out << c.name;
}

class SwitchTimerTest : public SwitchTest, public ::testing::WithParamInterface<TimerCase> {};

TEST_P(SwitchTimerTest, TimedStageEndsOnceTimerAReadsAbove150AsUnsigned) {
  StartSequence();
  RunPass(GetParam().timerA);
  EXPECT_EQ(Named(LastSwitchCalls(), "SET_CAM_ROT").size(), GetParam().stageEnds ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Readings, SwitchTimerTest,
                         ::testing::Values(TimerCase{"Exactly150", 150, false},
                                           TimerCase{"Above150", 151, true},
                                           TimerCase{"LargestSigned", 0x7fffffff, true},
                                           TimerCase{"TopBitSet", 0x80000000, true},
                                           TimerCase{"AllBitsSet", 0xffffffff, true}),
                         [](const ::testing::TestParamInfo<TimerCase>& test) {
                           return test.param.name;
                         });

TEST_F(SwitchStagesTest, EndPassHandsTheViewBackAndReleasesTheCamera) {
  StartSequence();
  EXPECT_TRUE(world.scriptedCamsActive);
  EXPECT_EQ(world.liveScriptedCams, std::set<std::uint32_t>{firstCam});
  EXPECT_EQ(world.filter, "binocular");
  EXPECT_EQ(Bits(world.timeScale), Bits(0.1f));

  RunToEnd();
  Calls end = LastSwitchCalls();
  ASSERT_EQ(Tints(end).size(), 1u);
  EXPECT_THAT(Colour(*Tints(end)[0]), ElementsAre(20, 175, 130, 50));
  std::vector<std::string> described = Describe(end);
  auto activate =
      std::find(described.begin(), described.end(), "ACTIVATE_SCRIPTED_CAMS(false, false)");
  EXPECT_THAT(std::vector<std::string>(activate, described.end()),
              ElementsAre("ACTIVATE_SCRIPTED_CAMS(false, false)", "DESTROY_CAM(0x700)",
                          "CLEAR_TIMECYCLE_MODIFIER()", "SET_TIME_SCALE(1)", "TIMERB()", "TIMERB()",
                          "DRAW_RECT(0, 0, 2, 2, 255, 255, 255, 255)"));
  EXPECT_FALSE(world.scriptedCamsActive);
  EXPECT_THAT(world.liveScriptedCams, IsEmpty());
  EXPECT_EQ(world.filter, std::nullopt);
  EXPECT_EQ(Bits(world.timeScale), Bits(1.0f));

  // Back to idle: no tint, no timer A and no camera call; only the last flash still runs.
  RunPass(stageEnds);
  EXPECT_THAT(Names(LastSwitchCalls()), ElementsAre("TIMERB", "TIMERB", "DRAW_RECT"));
  EXPECT_THAT(Tints(LastSwitchCalls()), IsEmpty());
}

// The special ability sends its own time scale and filter on every overlay pass
// while it runs; the sequence sends its own only when it starts and when it ends.
TEST_F(SwitchStagesTest, SequenceSetsTimeScaleAndFilterOnlyAtItsStartAndEnd) {
  RunFrame({f4Key});
  const std::uint64_t f3Frame = host.Frame();
  StartSequence();
  RunPass(0, {tabKey});  // arms the ability; it runs from the next pass on
  RunPass(0);
  ASSERT_EQ(Named(LastFrameCalls(), "SET_TIME_SCALE").size(), 1u) << "the ability runs";
  EXPECT_EQ(world.filter, "cabaret") << "what the ability sent stays in force";

  RunToEnd();
  std::vector<std::string> sentBySequence;
  for (std::uint64_t frame = f3Frame; frame < host.Frame(); ++frame) {
    for (const sim::NativeEvent* call : SwitchCalls(frame)) {
      std::string described = Describe(*call);
      if (described.starts_with("SET_TIME_SCALE") || described.starts_with("SET_TIMECYCLE") ||
          described.starts_with("CLEAR_TIMECYCLE")) {
        sentBySequence.push_back(described);
      }
    }
  }
  EXPECT_THAT(sentBySequence, ElementsAre("SET_TIMECYCLE_MODIFIER(\"binocular\")",
                                          "SET_TIME_SCALE(" + Num(0.1f) + ")",
                                          "CLEAR_TIMECYCLE_MODIFIER()", "SET_TIME_SCALE(1)"));
  EXPECT_EQ(Named(LastFrameCalls(), "SET_TIME_SCALE").size(), 2u)
      << "the ability's, earlier in the end pass, then the sequence's";
  EXPECT_EQ(world.filter, std::nullopt);
  EXPECT_EQ(Bits(world.timeScale), Bits(1.0f));
}

// Stage 5 starts on the pass that ends stage 4, with the camera at (100, 200),
// and arrives only when the distance, squared and summed in single precision,
// its root brought back to single precision, is below 20.
struct ArrivalCase {
  std::string name;
  float destinationX;
  float destinationY;
  bool arrivesAtOnce;
};
void PrintTo(const ArrivalCase& c, std::ostream* out) {
  *out << c.name;
}

class SwitchArrivalTest : public SwitchStagesTest,
                          public ::testing::WithParamInterface<ArrivalCase> {};

TEST_P(SwitchArrivalTest, FlightEndsBelowTwentyInSinglePrecision) {
  const ArrivalCase& c = GetParam();
  world.randomDraws = {c.destinationX, c.destinationY};
  StartSequence();
  for (int stage = 1; stage <= 4; ++stage) {
    RunPass(stageEnds);
  }
  Calls stage4End = LastSwitchCalls();
  ASSERT_EQ(Named(stage4End, "POINT_CAM_AT_COORD").size(), 1u) << "stage 5 takes its first step";
  EXPECT_EQ(Named(stage4End, "SET_CHAR_COORDINATES").size(), c.arrivesAtOnce ? 1u : 0u);
  if (!c.arrivesAtOnce) {
    RunPass(0);  // one more fiftieth brings the camera well inside 20
    EXPECT_EQ(Named(LastSwitchCalls(), "SET_CHAR_COORDINATES").size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Destinations, SwitchArrivalTest,
    ::testing::Values(
        // dx -12 and dy -16 exactly after the first step.
        ArrivalCase{"DistanceExactly20", 112.244896f, 216.326538f, false},
        // The squares sum to just below 400 exactly, but to 400 in single precision.
        ArrivalCase{"SumRoundsUpTo400", 112.100006f, 216.434204f, false},
        // The sum is 399.999969; its root, 19.9999992, comes back as 20.
        ArrivalCase{"RootRoundsUpTo20", 112.100304f, 216.433975f, false},
        // Summed exactly the squares give 399.999969, whose root comes back as 20; in
        // single precision they give 399.999939, whose root comes back as 19.9999981.
        ArrivalCase{"SingleSumBelowTheExactOne", 112.100899f, 216.433548f, true},
        // Exactly 399.999958, root 19.9999981; in single precision 399.999969, root 20.
        ArrivalCase{"SingleSumAboveTheExactOne", 112.101639f, 216.432999f, false},
        // The sum is 399.999939; its root comes back as 19.9999981.
        ArrivalCase{"JustBelow20", 112.100052f, 216.434174f, true}),
    [](const ::testing::TestParamInfo<ArrivalCase>& test) { return test.param.name; });

TEST_F(SwitchStagesTest, EveryStartSetsTheTintAfreshAndEachSequenceReleasesItsOwnCamera) {
  const std::vector<std::int32_t> startTint = {0, 175, 100, 50};
  const std::vector<std::int32_t> riseTint = {20, 175, 130, 50};
  world.randomDraws = {103.0f, 204.0f, 103.0f, 204.0f};
  for (std::uint32_t camera : {firstCam, firstCam + 1}) {
    SCOPED_TRACE(Hex(camera));
    RunFrame();
    StartSequence();
    EXPECT_EQ(Colour(*Tints(LastSwitchCalls()).at(0)), startTint);
    RunPass(stageEnds);  // the tint is drawn before stage 1 ends and changes it
    EXPECT_EQ(Colour(*Tints(LastSwitchCalls()).at(0)), startTint);
    std::vector<std::vector<std::int32_t>> laterTints;
    for (int pass = 0; pass < 100; ++pass) {
      RunPass(stageEnds);
      Calls calls = LastSwitchCalls();
      for (const sim::NativeEvent* tint : Tints(calls)) {
        laterTints.push_back(Colour(*tint));
      }
      if (!Named(calls, "DESTROY_CAM").empty()) {
        EXPECT_EQ(Describe(*Named(calls, "DESTROY_CAM").at(0)), "DESTROY_CAM(" + Hex(camera) + ")");
        break;
      }
    }
    ASSERT_EQ(laterTints.size(), 5u) << "stages 2 to 4, 6 and the end pass";
    for (const std::vector<std::int32_t>& tint : laterTints) {
      EXPECT_EQ(tint, riseTint);
    }
  }
}

class SwitchPathTest : public SwitchTest, public ::testing::WithParamInterface<PathCase> {};

TEST_P(SwitchPathTest, CameraFollowsTheHeightTableAndFliesToTheDestination) {
  const PathCase& c = GetParam();
  world.gameCamPos = c.gameCamPos;
  world.randomDraws = {c.destination.x, c.destination.y};
  world.groundZ = c.groundZ;
  std::vector<PassPlan> plan = PlanPath(c);

  for (std::size_t pass = 0; pass < plan.size(); ++pass) {
    SCOPED_TRACE("pass " + std::to_string(pass) + " of " + std::to_string(plan.size()));
    world.ped = plan[pass].ped;
    if (pass == 0) {
      StartSequence();
    } else {
      RunPass(plan[pass].timerA == 151 ? stageEnds : 150);
    }
    Calls calls = LastSwitchCalls();
    ASSERT_THAT(CamPositions(calls), ElementsAreArray(plan[pass].placed));
    std::vector<Position> pointedAt;
    for (const sim::NativeEvent* call : Named(calls, "POINT_CAM_AT_COORD")) {
      pointedAt.push_back({FloatArg(*call, 1), FloatArg(*call, 2), FloatArg(*call, 3)});
    }
    EXPECT_THAT(pointedAt, ElementsAreArray(plan[pass].pointedAt));
    EXPECT_EQ(Named(calls, "GET_CHAR_COORDINATES").size(), pass < c.closeInPed.size() ? 1u : 0u);
    Calls moves = Named(calls, "SET_CHAR_COORDINATES");
    ASSERT_EQ(moves.size(), plan[pass].playerMoved ? 1u : 0u);
    if (plan[pass].playerMoved) {
      EXPECT_EQ(Describe(*moves[0]), "SET_CHAR_COORDINATES(0x51, " + Num(c.destination.x) + ", " +
                                         Num(c.destination.y) + ", " + Num(c.groundZ) + ")");
    }
  }
  EXPECT_EQ(Named(LastSwitchCalls(), "DESTROY_CAM").size(), 1u)
      << "the last pass ends the sequence";
}

INSTANTIATE_TEST_SUITE_P(
    Worlds, SwitchPathTest,
    ::testing::Values(
        PathCase{"PlayerMovesWhileTheCameraClosesIn",
                 {{100.0f, 200.0f, 12.5f}, {104.0f, 196.0f, 14.5f}},
                 {80.0f, 220.0f, 30.0f},
                 {150.0f, 230.0f, 0.0f},
                 31.5f,
                 {3, 2, 2},
                 {3, 2}},
        PathCase{"FarDestinationBelowSeaLevel",
                 {{-500.0f, 750.0f, 0.25f}, {-500.5f, 750.25f, 0.75f}, {-501.0f, 750.5f, 1.25f}},
                 {-480.0f, 700.0f, 20.0f},
                 {999.75f, -1000.0f, 0.0f},
                 -12.25f,
                 {2, 2, 2},
                 {2, 2}},
        // x starts one float step from the destination's, and a fiftieth of that
        // step rounds away: x stops at once while y still flies all the way.
        PathCase{"FlightGoesOnWhileOnlyOneCoordinateStops",
                 {{999.75f, 750.0f, 0.25f}, {999.75f, 750.25f, 0.75f}},
                 {999.75f, 700.0f, 20.0f},
                 {std::nextafter(999.75f, 1000.0f), -1000.0f, 0.0f},
                 -12.25f,
                 {2, 2, 2},
                 {2, 2}}),
    [](const ::testing::TestParamInfo<PathCase>& test) { return test.param.name; });

// One F3 press and nothing more: the game's timers run on by themselves, and the
// sequence must end and give the view back, with the overlay off or on.
class SwitchRunTest : public SwitchTest, public ::testing::WithParamInterface<bool> {
 protected:
  static constexpr std::uint32_t frameMilliseconds = 40;
  void RunTimedFrame(std::initializer_list<int> keys = {}) {
    world.timerA += frameMilliseconds;
    world.timerB += frameMilliseconds;
    RunFrame(keys);
  }
};

TEST_P(SwitchRunTest, OneF3PressRunsTheSequenceToItsEndAndHandsTheViewBack) {
  const bool overlayOn = GetParam();
  if (overlayOn) {
    RunFrame({f4Key});
  }
  RunTimedFrame({f3Key});
  RunTimedFrame();  // the rest of the start's pass
  EXPECT_TRUE(world.scriptedCamsActive);
  EXPECT_EQ(world.filter, "binocular");
  EXPECT_EQ(Bits(world.timeScale), Bits(0.1f));
  const Position startedAt = world.ped;
  const Position destination{150.0f, 230.0f, 31.5f};  // the world's draws and ground

  constexpr int maxFrames = 500;
  int frames = 0;
  std::size_t flashesStarted = 1;
  while (world.scriptedCamsActive && frames++ < maxFrames) {
    RunTimedFrame();
    flashesStarted += Named(LastSwitchCalls(), "SETTIMERB").size();
    if (world.scriptedCamsActive) {
      EXPECT_EQ(Tints(LastSwitchCalls()).size(), 1u) << "frame " << frames;
      EXPECT_TRUE(world.ped == startedAt || world.ped == destination) << "frame " << frames;
    }
  }
  ASSERT_FALSE(world.scriptedCamsActive) << "still running after " << maxFrames << " frames";
  EXPECT_EQ(flashesStarted, 8u) << "one at the start and one at each stage's end";
  EXPECT_EQ(world.ped, destination);
  EXPECT_THAT(world.liveScriptedCams, IsEmpty());
  EXPECT_EQ(world.filter, std::nullopt);
  EXPECT_EQ(Bits(world.timeScale), Bits(1.0f));

  // The last flash fades out; then the switch part calls nothing.
  RunTimedFrame();
  EXPECT_THAT(Names(LastSwitchCalls()), ElementsAre("TIMERB", "TIMERB", "DRAW_RECT"));
  RunTimedFrame();
  RunTimedFrame();
  EXPECT_THAT(LastSwitchCalls(), IsEmpty());
  EXPECT_EQ(Named(LastFrameCalls(), "HIDE_HUD_AND_RADAR_THIS_FRAME").size(), overlayOn ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Overlay, SwitchRunTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& test) {
                           return test.param ? "OverlayOn" : "OverlayOff";
                         });

}  // namespace
}  // namespace halvenor_test
