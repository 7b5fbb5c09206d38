// The special meter at 0.0, where a running ability stops draining. No run from
// load brings a refill there: only -0.1f refills onto 0.0 exactly, and neither
// it nor -0.2f, the one value that refills onto it, is ever the meter, since
// the drains and refills that end near them round onto coarser steps. So the
// boundary is set up on the state record of the plug-in's own code, linked in.
#include <gtest/gtest.h>

#include "host/OverlayState.h"
#include "overlay/Ability.h"
#include "tests/overlay/OverlayTest.h"

namespace halvenor_test {
namespace {

struct BoundaryCase {
  const char* name;
  float meter;  // before the frame's refill
  // What the refill leaves, and whether the frame drains it.
  float refilled;
  bool drains;
};

void PrintTo(const BoundaryCase& tested, std::ostream* out) {
  *out << tested.name;
}

class MeterBoundary : public ::testing::TestWithParam<BoundaryCase> {
 protected:
  sim::Host& host = sim::Host::Instance();

  void SetUp() override {
    host.Reset();
    state = OverlayState{};
    state.playerPed = playerPed;
  }
  void TearDown() override {
    state = OverlayState{};
    host.Reset();
  }
  std::vector<std::string> Recorded() const {
    std::vector<std::string> calls;
    for (const sim::Event& event : host.events) {
      if (const auto* call = std::get_if<sim::NativeEvent>(&event)) {
        calls.push_back(Describe(*call));
      }
    }
    return calls;
  }
};

TEST_P(MeterBoundary, RunningAbilityDrainsOnlyAMeterAboveZero) {
  const BoundaryCase& tested = GetParam();
  state.specialMeter = tested.meter;
  state.abilityActive = 1;
  RechargeSpecialMeter();
  ASSERT_EQ(Bits(state.specialMeter), Bits(tested.refilled));
  UpdateSpecialAbility();
  if (tested.drains) {
    const float drained = tested.refilled - 0.7f;
    EXPECT_EQ(Recorded(), Running(0.5f - drained / 300.0f));
    EXPECT_EQ(Bits(state.specialMeter), Bits(drained));
    EXPECT_EQ(state.abilityActive, 1);
  } else {
    EXPECT_EQ(Recorded(), Ended());
    EXPECT_EQ(Bits(state.specialMeter), Bits(tested.refilled));
    EXPECT_EQ(state.abilityActive, 0);
  }
}

// -0.1f is -13421773 * 2^-27, and the floats beside it are one 2^-27 away.
INSTANTIATE_TEST_SUITE_P(
    Refill, MeterBoundary,
    ::testing::Values(BoundaryCase{"OntoZeroEnds", -0.1f, 0.0f, false},
                      BoundaryCase{"JustBelowZeroEnds", -0x1.99999cp-4f, -0x1p-27f, false},
                      BoundaryCase{"JustAboveZeroDrains", -0x1.999998p-4f, 0x1p-27f, true}),
    CaseName());

}  // namespace
}  // namespace halvenor_test
