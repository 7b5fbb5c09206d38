// Hosts that misbehave: a thread ended mid-sequence, fix-ups beyond the record,
// natives that write nothing, answers far outside the game's range, reloads.
#include <array>
#include <cmath>
#include <deque>
#include <limits>

#include "tests/switchcam/SwitchTest.h"

namespace halvenor_test {
namespace {

using ::testing::Contains;
using ::testing::IsEmpty;
using ::testing::Not;

std::vector<std::string> Errors(const Calls& calls) {
  std::vector<std::string> errors;
  for (const sim::NativeEvent* call : calls) {
    if (!call->error.empty()) {
      errors.push_back(Describe(*call));
    }
  }
  return errors;
}

bool IsRelease(const sim::NativeEvent& call) {
  return call.info->name == "ACTIVATE_SCRIPTED_CAMS" &&
         Words(call) == std::vector<std::uint32_t>{0, 0};
}

// A sequence whose timed stages each take two passes: timer A reads 0, then past 150.
class ThreadEndTest : public SwitchTest, public ::testing::WithParamInterface<int> {
 public:
  static constexpr int framesOfSequence = 72;

 protected:
  void RunScriptedFrame(int frame) {
    world.timerA = frame % 2 == 0 ? 0 : stageEnds;
    RunFrame(frame == 0 ? std::initializer_list<int>{f3Key} : std::initializer_list<int>{});
  }
};

TEST_F(ThreadEndTest, ScriptRunsOneWholeSequence) {
  for (int frame = 0; frame < framesOfSequence; ++frame) {
    RunScriptedFrame(frame);
  }
  Calls calls = AllCalls();
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const sim::NativeEvent* call) { return IsRelease(*call); }),
            1)
      << "the table below must cover every frame of one sequence";
}

// Whatever frame the host ends the thread on, the body leaves within the pass
// under way, starts no other, and calls nothing once told it is dead.
TEST_P(ThreadEndTest, EndedOnAnyFrameLeavesAtTheNextTestAndCallsNothingAfter) {
  for (int frame = 0; frame < GetParam(); ++frame) {
    RunScriptedFrame(frame);
  }
  std::uint64_t endedAt = host.Frame();
  host.EndThreads();
  RunFrames(2);
  EXPECT_TRUE(host.AllThreadsReturned());

  Calls after;
  for (const sim::NativeEvent* call : AllCalls()) {
    if (call->frame >= endedAt) {
      after.push_back(call);
    }
  }
  EXPECT_THAT(Names(after), Not(Contains("GET_PLAYER_ID"))) << "a new pass began";
  EXPECT_THAT(Errors(AllCalls()), IsEmpty());
  // The only pass that may go on is the one suspended inside the start.
  if (GetParam() == 1) {
    ASSERT_THAT(after, Not(IsEmpty()));
    EXPECT_EQ(after.front()->info->name, "GET_GAME_CAM");
  } else {
    EXPECT_THAT(Describe(after), IsEmpty());
  }
}

INSTANTIATE_TEST_SUITE_P(EveryFrameOfASequence, ThreadEndTest,
                         ::testing::Range(0, ThreadEndTest::framesOfSequence));

// Destinations a host may answer far outside -1000..1000: beyond 2^23 a
// fiftieth of the last 20 units rounds to nothing, and near the float limits
// the way to go overflows.
struct FarDestination {
  const char* name;
  float x;
  float y;
  Position gameCam;
};
void PrintTo(const FarDestination& destination, std::ostream* out) {
  *out << destination.name;
}

class FarDestinationTest : public SwitchTest,
                           public ::testing::WithParamInterface<FarDestination> {};

TEST_P(FarDestinationTest, FlightEndsWhereTheCameraCanComeNoCloser) {
  world.randomDraws = {GetParam().x, GetParam().y};
  world.gameCamPos = GetParam().gameCam;
  StartSequence();
  RunToEnd();
  Calls moves = Named(AllCalls(), "SET_CHAR_COORDINATES");
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(Bits(FloatArg(*moves[0], 1)), Bits(GetParam().x));
  EXPECT_EQ(Bits(FloatArg(*moves[0], 2)), Bits(GetParam().y));
}

constexpr float floatMax = std::numeric_limits<float>::max();
INSTANTIATE_TEST_SUITE_P(
    OutOfRange, FarDestinationTest,
    ::testing::Values(FarDestination{"ThirtyMillion", 3.0e7f, 3.0e7f, {80.0f, 220.0f, 30.0f}},
                      FarDestination{"OneAxisFar", -1.6e7f, 230.0f, {80.0f, 220.0f, 30.0f}},
                      FarDestination{"FloatLimits", floatMax, -floatMax, {80.0f, 220.0f, 30.0f}},
                      FarDestination{
                          "OverflowingWay", floatMax, floatMax, {-floatMax, -floatMax, 0.0f}}),
    [](const auto& param) { return std::string(param.param.name); });

// The host reports more vector fix-ups than the record holds, on every call
// of the natives it answers only that way: the four entries the record has are
// copied, and nothing past them is taken for a target.
class OverReportedFixupTest : public SwitchTest,
                              public ::testing::WithParamInterface<std::uint32_t> {
 protected:
  struct Probe {
    std::array<std::array<std::uint32_t, 4>, 4> targets{};
    std::uint32_t stamp = 0;
    int armed = 0;
    int copied = 0;

    // Counts the previous call's copy-back, then arms the record for this one.
    void Arm(NativeContext& record, std::uint32_t reported) {
      Check();
      ++stamp;
      ++armed;
      for (std::uint32_t i = 0; i < 4; ++i) {
        targets[i] = {0, 0, 0, 0};
        record.vectorTargets[i] = targets[i].data();
        record.vectorTemps[i] = NativeVector{stamp, i, stamp + i, 0xdead};
      }
      record.vectorFixupCount = reported;
    }
    void Check() {
      if (armed == 0) {
        return;
      }
      bool all = true;
      for (std::uint32_t i = 0; i < 4; ++i) {
        all = all && targets[i] == std::array<std::uint32_t, 4>{stamp, i, stamp + i, 0};
      }
      copied += all ? 1 : 0;
    }
  };
  Probe probe;
};

TEST_P(OverReportedFixupTest, CopiesTheFourEntriesOnEveryCall) {
  for (const char* name : {"DRAW_RECT", "SET_CAM_POS", "POINT_CAM_AT_PED", "DRAW_SPRITE",
                           "IS_AREA_OCCUPIED", "HIDE_HUD_AND_RADAR_THIS_FRAME"}) {
    host.Handle(name, [this](sim::NativeCall& call) { probe.Arm(call.Context(), GetParam()); });
  }
  RunFrame({f4Key});
  RunFrame({rightMouseButtonKey});
  StartSequence();
  RunToEnd();
  probe.Check();
  EXPECT_GT(probe.armed, 100);
  EXPECT_EQ(probe.copied, probe.armed);
  EXPECT_THAT(Errors(AllCalls()), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(Counts, OverReportedFixupTest,
                         ::testing::Values(5u, 16u, 255u, 0xffffffffu));

// A host that writes no out-argument at all and answers only the timers: no
// call may carry what an unwritten local holds (the host's stack pattern), and
// every float the plug-in passes stays finite.
using SilentOutArgumentTest = PluginTest;

TEST_F(SilentOutArgumentTest, NoCallPassesAnUnwrittenValueAndTheSequenceStillEnds) {
  std::uint32_t timerB = 0;
  host.Handle("TIMERA", [](sim::NativeCall& call) { call.Return(151); });
  host.Handle("TIMERB", [&timerB](sim::NativeCall& call) { call.Return(timerB += 20); });
  host.Handle("IS_AREA_OCCUPIED", [](sim::NativeCall& call) { call.ReturnBool(true); });
  host.Handle("IS_PLAYER_FREE_AIMING_AT_CHAR",
              [](sim::NativeCall& call) { call.ReturnBool(true); });
  host.Handle("DOES_CAM_EXIST", [](sim::NativeCall& call) { call.ReturnBool(true); });
  RunFrame({f4Key});
  RunFrame({tabKey, rightMouseButtonKey});
  RunFrames(3, {rightMouseButtonKey});
  RunFrame({f3Key, rightMouseButtonKey});
  RunFrames(40, {rightMouseButtonKey});

  Calls calls = AllCalls();
  EXPECT_THAT(Names(calls), Contains("SET_CHAR_COORDINATES"));
  EXPECT_EQ(std::count_if(calls.begin(), calls.end(),
                          [](const sim::NativeEvent* call) { return IsRelease(*call); }),
            1);
  EXPECT_THAT(Errors(calls), IsEmpty());
  for (const sim::NativeEvent* call : calls) {
    for (std::size_t slot = 0; slot < call->slots.size(); ++slot) {
      EXPECT_NE(call->slots[slot].word, 0xcdcdcdcdu) << Describe(*call);
      if (call->info->args[slot] == sim::ArgKind::Float) {
        EXPECT_TRUE(std::isfinite(FloatArg(*call, slot))) << Describe(*call);
      }
    }
  }
}

// Timer B read twice in one flash pass, jumping from 10 to its largest value
// in between: the alpha of the second reading lies far below int32's range.
using JumpingTimerTest = SwitchTest;

TEST_F(JumpingTimerTest, FlashAlphaFarPastTheFlashHoldsAtTheLowestInteger) {
  std::deque<std::uint32_t> readings{10, 0xffffffffu};
  host.Handle("TIMERB", [&readings](sim::NativeCall& call) {
    call.Return(readings.empty() ? 100 : readings.front());
    if (!readings.empty()) {
      readings.pop_front();
    }
  });
  StartSequence();
  Calls flashes = Flashes(LastFrameCalls());
  ASSERT_EQ(flashes.size(), 1u);
  EXPECT_EQ(Colour(*flashes[0])[3], std::numeric_limits<std::int32_t>::min());
}

// Loaded and unloaded again and again in one process, each time while the
// start waits inside its pass: one registration and one destruction per load,
// and each load starts from the state the library is built with.
using ReloadTest = PluginTest;

TEST_F(ReloadTest, EveryLoadStartsAfreshAndEndsOnce) {
  constexpr int loads = 40;
  Unload();
  for (int load = 0; load < loads; ++load) {
    SCOPED_TRACE(load);
    ClearEvents();
    Load();
    RunFrame({f4Key});
    EXPECT_THAT(Names(LastFrameCalls()), Contains("HIDE_HUD_AND_RADAR_THIS_FRAME"))
        << "F4 switched the overlay off: an earlier load's state survived";
    RunFrame({f3Key});
    EXPECT_THAT(Names(LastFrameCalls()), Contains("GENERATE_RANDOM_FLOAT_IN_RANGE"));
    Unload();
    EXPECT_THAT(Errors(AllCalls()), IsEmpty());
  }
  const sim::ThreadLifecycle& life = host.Lifecycle();
  EXPECT_EQ(life.constructed, loads + 1);
  EXPECT_EQ(life.registered, loads + 1);
  EXPECT_EQ(life.destroyed, loads + 1);
  EXPECT_EQ(life.names, std::vector<std::string>(loads + 1, "Halvenor"));
}

}  // namespace
}  // namespace halvenor_test
