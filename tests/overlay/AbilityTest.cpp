// TAB and the slow-motion ability: the meter's drain and refill frame by frame,
// and the time scale, filter and fire damage it sends.
#include "tests/overlay/OverlayTest.h"

namespace halvenor_test {
namespace {

// The meter as the plug-in should keep it, worked out here in single precision.
struct MeterModel {
  float meter = 100.0f;

  void Refill() {
    if (100.0f > meter) {
      meter = meter + 0.1f;
    }
  }
  // Returns whether this frame drains; otherwise the ability ends.
  bool Drain() {
    if (!(meter > 0.0f)) {
      return false;
    }
    meter = meter - 0.7f;
    return true;
  }
  float TimeScale() const { return 0.5f - meter / 300.0f; }
};

std::vector<std::string> Concat(std::vector<std::string> first,
                                const std::vector<std::string>& second) {
  Append(first, second);
  return first;
}

class SpecialAbilityTest : public OverlayTest {
 protected:
  // The ability's calls of the last frame: everything after the wanted-level
  // question (wanted level 0, so one question, and no reticle).
  std::vector<std::string> AbilityCalls() const {
    return Describe(LastFrameCallsAfter("IS_WANTED_LEVEL_GREATER"));
  }
  // The special bar drawn in the last frame shows the meter after the refill.
  std::uint32_t SpecialBarWidth() const {
    Calls rects = Named(LastFrameCalls(), "DRAW_RECT");
    return rects.size() == 8 ? rects[7]->slots.at(2).word : 0;
  }
  // Runs one overlay frame with the given keys held and checks it against the
  // model: the bar shows the meter after the refill; a running ability then
  // drains or ends.
  bool RunModelledFrame(MeterModel& model, bool running, std::initializer_list<int> keys = {}) {
    model.Refill();
    float shown = model.meter;
    bool drained = running && model.Drain();
    RunFrame(keys);
    EXPECT_EQ(SpecialBarWidth(), Bits(shown / 2460.0f));
    return drained;
  }
  // From a full meter: F4 on, TAB, then running frames until the ability ends,
  // with TAB pressed on the ending frame if asked. Returns the frames that drained.
  int RunUntilEmpty(MeterModel& model, bool tabOnEndingFrame = false) {
    SwitchOverlayOn();
    RunModelledFrame(model, false, {tabKey});
    EXPECT_EQ(AbilityCalls(), std::vector<std::string>{}) << "the TAB frame only arms";
    for (int drains = 0; drains < 1000; ++drains) {
      MeterModel next = model;
      next.Refill();
      bool ending = !next.Drain();
      bool drained = ending && tabOnEndingFrame ? RunModelledFrame(model, true, {tabKey})
                                                : RunModelledFrame(model, true);
      EXPECT_EQ(AbilityCalls(), drained ? Running(model.TimeScale()) : Ended())
          << "running frame " << drains + 1;
      if (!drained) {
        return drains;
      }
    }
    return -1;
  }
};

TEST_F(SpecialAbilityTest, FirstRunningFrameFromFullDrainsTo99Point3) {
  SwitchOverlayOn();
  RunFrame({tabKey});
  EXPECT_EQ(AbilityCalls(), std::vector<std::string>{});
  RunFrame();
  EXPECT_EQ(SpecialBarWidth(), Bits(100.0f / 2460.0f))
      << "no refill at 100, drawn before the drain";
  EXPECT_EQ(AbilityCalls(), Running(0.5f - 99.3f / 300.0f));
  RunFrame();
  EXPECT_EQ(SpecialBarWidth(), Bits((99.3f + 0.1f) / 2460.0f));
}

TEST_F(SpecialAbilityTest, FullMeterDrainsOn167FramesAndEndsOnThe168th) {
  MeterModel model;
  EXPECT_EQ(RunUntilEmpty(model), 167);
  EXPECT_NEAR(model.meter, -0.2f, 0.001f) << "the end frame's refill, not drained";
  RunFrame();
  EXPECT_EQ(AbilityCalls(), std::vector<std::string>{});
}

TEST_F(SpecialAbilityTest, EmptiedMeterRefillsOn1003FramesToJustUnder100Point1) {
  MeterModel model;
  RunUntilEmpty(model);
  std::uint32_t width = SpecialBarWidth();
  int refills = 0;
  for (int frame = 0; frame < 1100; ++frame) {
    RunFrame();
    if (SpecialBarWidth() != width) {
      ++refills;
    }
    width = SpecialBarWidth();
  }
  EXPECT_EQ(refills, 1003);
  for (int step = 0; step < refills; ++step) {
    model.Refill();
  }
  EXPECT_EQ(width, Bits(model.meter / 2460.0f));
  EXPECT_GT(model.meter, 100.09f);
  EXPECT_LT(model.meter, 100.1f);
}

struct EmptyCase {
  const char* name;
  int framesAfterEnd;  // when TAB is pressed, counted from the frame that ended the ability
  bool drainsOnce;     // whether the next frame's refill lifts the meter above 0
};

void PrintTo(const EmptyCase& tested, std::ostream* out) {
  *out << tested.name;
}

class EmptyMeter : public SpecialAbilityTest, public ::testing::WithParamInterface<EmptyCase> {};

TEST_P(EmptyMeter, EndsAtOnceUnlessTheRefillLiftsItAboveZero) {
  MeterModel model;
  int afterEnd = GetParam().framesAfterEnd;
  RunUntilEmpty(model, afterEnd == 0);
  for (int frame = 1; frame <= afterEnd; ++frame) {
    if (frame == afterEnd) {
      RunModelledFrame(model, false, {tabKey});
    } else {
      RunModelledFrame(model, false);
    }
    EXPECT_EQ(AbilityCalls(), std::vector<std::string>{});
  }
  bool drained = RunModelledFrame(model, true);
  EXPECT_EQ(drained, GetParam().drainsOnce) << "meter after the refill: " << model.meter;
  if (drained) {
    EXPECT_EQ(AbilityCalls(), Running(model.TimeScale()));
    EXPECT_GT(model.TimeScale(), 0.5f);
    EXPECT_FALSE(RunModelledFrame(model, true));
  }
  EXPECT_EQ(AbilityCalls(), Ended()) << "no slow-motion call before the end";
  RunModelledFrame(model, false);
  EXPECT_EQ(AbilityCalls(), std::vector<std::string>{});
}

// The ability ends with the meter at about -0.2; each frame refills 0.1.
INSTANTIATE_TEST_SUITE_P(Tab, EmptyMeter,
                         ::testing::Values(EmptyCase{"OnTheEndingFrame", 0, false},
                                           EmptyCase{"MeterJustBelowZeroNext", 1, false},
                                           EmptyCase{"MeterJustAboveZeroNext", 2, true}),
                         CaseName());

TEST_F(SpecialAbilityTest, HeldTabSwitchesOnceAndTheNextPressStops) {
  MeterModel model;
  SwitchOverlayOn();
  RunModelledFrame(model, false, {tabKey});
  for (int frame = 0; frame < 20; ++frame) {
    RunModelledFrame(model, true, {tabKey});
    ASSERT_EQ(AbilityCalls(), Running(model.TimeScale())) << "held frame " << frame;
  }
  RunModelledFrame(model, true);
  EXPECT_EQ(AbilityCalls(), Running(model.TimeScale()));
  RunModelledFrame(model, true, {tabKey});
  EXPECT_EQ(AbilityCalls(), Concat(Running(model.TimeScale()), Ended()))
      << "the stopping frame drains first";
  RunModelledFrame(model, false, {tabKey});
  EXPECT_EQ(AbilityCalls(), std::vector<std::string>{});
}

TEST_F(SpecialAbilityTest, OverlayOffFreezesARunningAbility) {
  MeterModel model;
  SwitchOverlayOn();
  RunModelledFrame(model, false, {tabKey});
  for (int frame = 0; frame < 3; ++frame) {
    RunModelledFrame(model, true);
  }
  RunFrame({f4Key});
  EXPECT_EQ(Names(LastFrameCalls()).size(), 10u) << "the lookup, the armour and the textures";
  for (int frame = 0; frame < 10; ++frame) {
    RunFrame({frame % 2 == 0 ? tabKey : rightMouseButtonKey});
    EXPECT_EQ(Describe(LastFrameCalls()), PlayerLookup());
  }
  // Back on: refill and drain go on from the stored meter, and the ability still runs.
  EXPECT_TRUE(RunModelledFrame(model, true, {f4Key}));
  EXPECT_EQ(AbilityCalls(), Running(model.TimeScale()));
}

TEST_F(SpecialAbilityTest, TabPressedWhileTheOverlayIsOffIsNeverSeen) {
  RunFrame({tabKey});
  SwitchOverlayOn();
  RunFrame();
  EXPECT_EQ(AbilityCalls(), std::vector<std::string>{});
}

TEST_F(SpecialAbilityTest, LatchSetWhenTheOverlayWentOffStaysSet) {
  MeterModel model;
  SwitchOverlayOn();
  RunModelledFrame(model, false, {tabKey});  // arms; the latch is set
  RunFrame({tabKey, f4Key});                 // overlay off with TAB still held
  RunFrame();                                // TAB released unseen
  // Back on with TAB held: the stale latch swallows the press.
  EXPECT_TRUE(RunModelledFrame(model, true, {tabKey, f4Key}));
  EXPECT_EQ(AbilityCalls(), Running(model.TimeScale()));
  EXPECT_TRUE(RunModelledFrame(model, true, {tabKey}));
  EXPECT_EQ(AbilityCalls(), Running(model.TimeScale()));
  RunModelledFrame(model, true);  // TAB seen up with the overlay on
  EXPECT_EQ(AbilityCalls(), Running(model.TimeScale()));
  RunModelledFrame(model, true, {tabKey});
  EXPECT_EQ(AbilityCalls(), Concat(Running(model.TimeScale()), Ended()));
}

}  // namespace
}  // namespace halvenor_test
