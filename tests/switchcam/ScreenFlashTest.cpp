// The white flash over script timer B: its fade, the pass that ends it, and
// flashes started while one runs or after the sequence has ended.
#include <algorithm>
#include <deque>
#include <optional>

#include "tests/switchcam/SwitchTest.h"

namespace halvenor_test {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

std::string Flash(std::int32_t alpha) {
  return "DRAW_RECT(0, 0, 2, 2, 255, 255, 255, " + std::to_string(alpha) + ")";
}

// The alpha of a 50 ms flash for a second reading of timer B: each operation in
// single precision, the result truncated toward zero.
std::int32_t StatedAlpha(std::uint32_t reading) {
  float alpha = -255.0f / 50.0f * static_cast<float>(reading) + 255.0f;
  return static_cast<std::int32_t>(alpha);
}

// The calls a pass makes after the sequence's own, from its first TIMERB read on.
std::vector<std::string> FlashCalls(const Calls& calls) {
  std::vector<std::string> described = Describe(calls);
  auto first = std::find(described.begin(), described.end(), "TIMERB()");
  return {first, described.end()};
}

class ScreenFlashTest : public SwitchTest {
 protected:
  // A pass on which no timed stage ends, with timer B reading `timerB`.
  void RunPassWithTimerB(std::uint32_t timerB) {
    world.timerB = timerB;
    RunPass(0);
  }
};

struct FadeCase {
  std::uint32_t timerB;
  std::int32_t alpha;
};

TEST_F(ScreenFlashTest, AlphaFallsInAStraightLineOverFiftyMilliseconds) {
  const FadeCase fade[] = {{0, 255}, {1, 249}, {10, 204}, {25, 127}, {40, 51}, {49, 5}};
  StartSequence();
  for (const FadeCase& c : fade) {
    RunPassWithTimerB(c.timerB);
    EXPECT_THAT(FlashCalls(LastSwitchCalls()), ElementsAre("TIMERB()", "TIMERB()", Flash(c.alpha)))
        << "timer B at " << c.timerB;
  }
}

// The two readings of timer B on one pass, answered in turn.
struct ReadingCase {
  std::string name;
  std::uint32_t first;
  std::uint32_t second;
  std::vector<std::string> calls;  // DrawFlash's, from the first reading on
  bool runsOn;                     // the flash is still under way on the next pass
};
void PrintTo(const ReadingCase& c, std::ostream* out) {
  *out << c.name;
}

class FlashReadingTest : public ScreenFlashTest,
                         public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(FlashReadingTest, FirstReadingDecidesAndSecondGivesTheAlpha) {
  const ReadingCase& c = GetParam();
  StartSequence();
  std::deque<std::uint32_t> readings{c.first, c.second};
  host.Handle("TIMERB", [&](sim::NativeCall& call) {
    call.Return(readings.empty() ? world.timerB : readings.front());
    if (!readings.empty()) {
      readings.pop_front();
    }
  });
  RunPass(0);
  EXPECT_THAT(FlashCalls(LastSwitchCalls()), ElementsAreArray(c.calls));

  RunPassWithTimerB(10);
  EXPECT_EQ(FlashCalls(LastSwitchCalls()).size(), c.runsOn ? 3u : 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Readings, FlashReadingTest,
    ::testing::Values(
        ReadingCase{"BothAtZero", 0, 0, {"TIMERB()", "TIMERB()", Flash(255)}, true},
        ReadingCase{"FirstAt49SecondAtZero", 49, 0, {"TIMERB()", "TIMERB()", Flash(255)}, true},
        ReadingCase{"FirstAtZeroSecondAt49", 0, 49, {"TIMERB()", "TIMERB()", Flash(5)}, true},
        ReadingCase{"SecondAtTheFullLength", 49, 50, {"TIMERB()", "TIMERB()", Flash(0)}, true},
        // Past the length alpha goes below zero: about -5.1 truncates to -5 (rounded
        // down, -6), about -30.6 to -30 (rounded down or to nearest, -31).
        ReadingCase{"SecondJustPastTheLength",
                    49,
                    51,
                    {"TIMERB()", "TIMERB()", Flash(StatedAlpha(51))},
                    true},
        ReadingCase{"SecondWellPastTheLength",
                    49,
                    56,
                    {"TIMERB()", "TIMERB()", Flash(StatedAlpha(56))},
                    true},
        ReadingCase{"FirstAtExactly50", 50, 0, {"TIMERB()"}, false},
        ReadingCase{"FirstPast50", 51, 0, {"TIMERB()"}, false},
        // Unsigned: read as signed this would be long before the restart.
        ReadingCase{"FirstWithTopBitSet", 0x80000000, 0, {"TIMERB()"}, false}),
    [](const ::testing::TestParamInfo<ReadingCase>& test) { return test.param.name; });

TEST_F(ScreenFlashTest, RestartBeginsAtFullStrengthAndDoesNotLengthenTheFlash) {
  struct Step {
    std::string pass;
    std::uint32_t timerA;
    std::uint32_t timerB;  // when the pass begins
    std::optional<std::int32_t> alpha;
  };
  const Step steps[] = {
      {"stage 1, half faded", 0, 25, 127},
      {"stage 1 ends with timer B at 25: restarted", stageEnds, 25, 255},
      {"stage 2, half faded again", 0, 25, 127},
      {"stage 2, nearly gone", 0, 49, 5},
      {"stage 2, fifty after the restart", 0, 50, std::nullopt},
  };
  StartSequence();
  for (const Step& step : steps) {
    world.timerB = step.timerB;
    RunPass(step.timerA);
    Calls flashes = Flashes(LastSwitchCalls());
    if (step.alpha) {
      ASSERT_EQ(flashes.size(), 1u) << step.pass;
      EXPECT_EQ(Colour(*flashes[0])[3], *step.alpha) << step.pass;
    } else {
      EXPECT_THAT(flashes, IsEmpty()) << step.pass;
    }
  }
}

TEST_F(ScreenFlashTest, LastFlashFadesAfterTheSequenceHasEnded) {
  StartSequence();
  RunToEnd();
  Calls end = LastSwitchCalls();
  ASSERT_EQ(Tints(end).size(), 1u);
  EXPECT_THAT(FlashCalls(end), ElementsAre("TIMERB()", "TIMERB()", Flash(255)))
      << "the flash of the last stage's end, after the tint";

  RunPassWithTimerB(25);
  EXPECT_THAT(Describe(LastSwitchCalls()), ElementsAre("TIMERB()", "TIMERB()", Flash(127)));
  RunPassWithTimerB(50);
  EXPECT_THAT(Describe(LastSwitchCalls()), ElementsAre("TIMERB()"));
  RunPassWithTimerB(10);
  EXPECT_THAT(LastSwitchCalls(), IsEmpty()) << "no flash: timer B is not read";
}

}  // namespace
}  // namespace halvenor_test
