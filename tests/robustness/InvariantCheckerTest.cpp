// The checker the fuzzer relies on: each broken promise, staged on the state
// record and the host's world, is reported; a kept one is not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "host/OverlayState.h"
#include "tests/robustness/InvariantChecker.h"

namespace halvenor_robust {
namespace {

using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::SizeIs;

// Looks the native up by its hash, which is also what the checker compares. Of the words, the
// checker reads only the first one of SETTIMERB.
sim::NativeEvent Call(std::string_view name, std::vector<std::uint32_t> words = {}) {
  sim::NativeEvent call;
  call.info = sim::FindNative(sim::HashNativeName(name));
  for (std::uint32_t word : words) {
    call.slots.push_back(sim::SlotRecord{.word = word, .written = {}, .text = {}});
  }
  return call;
}

// Its members are public because the functions in the tables below get the fixture by reference
// and drive it.
class InvariantCheckerTest : public ::testing::Test {
 public:
  FuzzWorld world;
  InvariantChecker checker{world};

  // The state record outlives each test: without a reset, a stage left by one test would look like
  // a stage change to the next checker, which starts from 0.
  void SetUp() override { state = OverlayState{}; }
  void TearDown() override { state = OverlayState{}; }

  // A flash start as the plug-in makes it: the duration set, then timer B restarted.
  void StartFlash() {
    // Set first, because the checker reads it when the SETTIMERB event arrives.
    state.flashDuration = 50.0f;
    checker.OnEvent(Call("SETTIMERB", {0}));
  }
  // A frame that takes the stage to `stage`, starting one flash per change.
  void FrameTo(std::int32_t stage) {
    // Climbs only, so the stage asked for must not lie below the current one. From 1 to 4 it
    // starts three flashes within one frame.
    while (state.switchStage != stage) {
      state.switchStage = state.switchStage + 1;
      StartFlash();
    }
    checker.AfterFrame();
  }
  // Expects stage 7: the step to 8 is the one change its single flash covers, and the fall from 8
  // to 0 adds none. From stage 1 there would be seven changes to one flash.
  void EndSequence() {
    state.switchStage = 8;
    StartFlash();
    state.switchStage = 0;
    checker.AfterFrame();
  }
};

struct BrokenPromise {
  const char* name;
  std::function<void(InvariantCheckerTest&)> stage;
  const char* reported;
};
void PrintTo(const BrokenPromise& promise, std::ostream* out) {
  *out << promise.name;
}

class BrokenPromiseTest : public InvariantCheckerTest,
                          public ::testing::WithParamInterface<BrokenPromise> {};

TEST_P(BrokenPromiseTest, IsReported) {
  GetParam().stage(*this);
  // Closes the frame for the stagings that have not done so. After EndingWith it is an extra idle
  // frame, in which the end is not checked again.
  checker.AfterFrame();
  // Exactly one failure: each staging has to keep the other promises, or its report would be mixed
  // with another.
  ASSERT_THAT(checker.Failures(), SizeIs(1));
  EXPECT_THAT(checker.Failures()[0], HasSubstr(GetParam().reported));
}

// A sequence run to its stage 7 with the world as the end leaves it, then one change.
std::function<void(InvariantCheckerTest&)> EndingWith(std::function<void(FuzzWorld&)> change) {
  // Captures the change by copy, because the returned function runs after EndingWith has returned.
  return [change](InvariantCheckerTest& test) {
    test.FrameTo(1);
    test.FrameTo(7);
    change(test.world);
    test.EndSequence();
  };
}

INSTANTIATE_TEST_SUITE_P(
    Each, BrokenPromiseTest,
    ::testing::Values(
        BrokenPromise{"MeterAtItsLowerBound",
                      [](InvariantCheckerTest&) { state.specialMeter = -0.7f; }, "specialMeter"},
        BrokenPromise{"MeterAtItsUpperBound",
                      [](InvariantCheckerTest&) { state.specialMeter = 100.1f; }, "specialMeter"},
        BrokenPromise{"AbilityNeitherOnNorOff",
                      [](InvariantCheckerTest&) { state.abilityActive = 2; }, "abilityActive"},
        BrokenPromise{"PassStartingAtTheFinishingStage",
                      [](InvariantCheckerTest& test) {
                        test.FrameTo(7);
                        state.switchStage = 8;
                        // Covers the step to 8, so that only the stage the frame ends on is wrong
                        // and not the flash count too.
                        test.StartFlash();
                      },
                      "switchStage 8"},
        BrokenPromise{"StageChangeWithoutAFlash",
                      [](InvariantCheckerTest&) { state.switchStage = 1; }, "0 flash"},
        BrokenPromise{
            "TimerBRestartedWithoutAFlash",
            [](InvariantCheckerTest& test) { test.checker.OnEvent(Call("SETTIMERB", {0})); },
            "without starting"},
        BrokenPromise{"NativeAfterTheThreadWasDead",
                      [](InvariantCheckerTest& test) {
                        sim::NativeEvent call = Call("DRAW_RECT", {0, 0, 0, 0, 0, 0, 0, 0});
                        // The checker does not track whether the thread is alive; it passes on the
                        // error recorded in the event.
                        call.error = "called after IsThreadAlive answered false";
                        test.checker.OnEvent(call);
                      },
                      "IsThreadAlive"},
        BrokenPromise{"EndLeavingSlowMotion", EndingWith([](FuzzWorld& w) { w.timeScale = 0.1f; }),
                      "time scale"},
        BrokenPromise{"EndLeavingTheFilter",
                      EndingWith([](FuzzWorld& w) { w.filter = "binocular"; }), "binocular"},
        BrokenPromise{"EndLeavingScriptedCameras",
                      EndingWith([](FuzzWorld& w) { w.scriptedCamsActive = true; }),
                      "scripted cameras on"},
        BrokenPromise{"EndKeepingItsCamera",
                      EndingWith([](FuzzWorld& w) { w.liveScriptedCams.insert(0x700); }),
                      "not released"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(InvariantCheckerTest, WholeSequenceKeepingEveryPromiseIsNotReported) {
  FrameTo(1);
  FrameTo(4);
  FrameTo(6);
  FrameTo(7);
  EndSequence();
  EXPECT_THAT(checker.Failures(), IsEmpty());
  EXPECT_FALSE(checker.AwaitingSequenceEnd());
}

TEST_F(InvariantCheckerTest, SequenceThatNeverEndsIsReportedOnceItsBoundHasPassed) {
  FrameTo(1);
  // The start falls in frame 0, and these 10914 frames bring the distance to exactly the bound,
  // which is still allowed; the frame after them exceeds it.
  for (std::uint64_t frame = 0; frame < InvariantChecker::framesToEndASequence; ++frame) {
    checker.AfterFrame();
  }
  EXPECT_THAT(checker.Failures(), IsEmpty());
  checker.AfterFrame();
  ASSERT_THAT(checker.Failures(), SizeIs(1));
  EXPECT_THAT(checker.Failures()[0], HasSubstr("did not end"));
}

// Nothing is promised of a sequence once the host has answered a non-finite
// position or a timer A of its own.
struct UnpromisedEnd {
  const char* name;
  std::function<void(FuzzWorld&)> fault;
};
void PrintTo(const UnpromisedEnd& end, std::ostream* out) {
  *out << end.name;
}

class UnpromisedEndTest : public InvariantCheckerTest,
                          public ::testing::WithParamInterface<UnpromisedEnd> {};

TEST_P(UnpromisedEndTest, SequenceMayRunOn) {
  FrameTo(1);
  // Comes after the start, because the checker notes timerAFaults there: a fault counted earlier
  // would belong to the baseline and leave the promise in force.
  GetParam().fault(world);
  // One frame more than the bound, as many as it takes for a sequence without a fault to be
  // reported.
  for (std::uint64_t frame = 0; frame <= InvariantChecker::framesToEndASequence; ++frame) {
    checker.AfterFrame();
  }
  EXPECT_FALSE(checker.AwaitingSequenceEnd());
  EXPECT_THAT(checker.Failures(), IsEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    HostFaults, UnpromisedEndTest,
    ::testing::Values(UnpromisedEnd{"NonFinitePosition",
                                    [](FuzzWorld& w) { w.positionsFinite = false; }},
                      UnpromisedEnd{"TimerAOfItsOwn", [](FuzzWorld& w) { ++w.timerAFaults; }}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace halvenor_robust
