// Key reading: the high-order bit of GetKeyState alone decides, and a latch
// reports one press per hold.
#include <gtest/gtest.h>

#include <ostream>

#include <vector>

#include "host/Keys.h"
#include "sim/scripthook/Host.h"
#include "sim/world/ScenarioKeys.h"

namespace {

constexpr std::int16_t up = 0;
constexpr std::int16_t down = -32768;         // 0x8000
constexpr std::int16_t toggled = 0x0001;      // toggle bit alone: not down
constexpr std::int16_t downToggled = -32767;  // 0x8001
constexpr std::int16_t allBits = -1;

struct LatchCase {
  const char* name;
  std::vector<std::int16_t> states;  // one GetKeyState answer per frame
  std::vector<bool> presses;
};
void PrintTo(const LatchCase& c, std::ostream* out) {
  *out << c.name;
}

class KeyLatchTest : public ::testing::TestWithParam<LatchCase> {};

TEST_P(KeyLatchTest, ReportsAPressOnlyOnTheFirstFrameSeenDown) {
  sim::Host& host = sim::Host::Instance();
  host.Reset();
  bool latch = false;
  std::vector<bool> presses;
  for (std::int16_t state : GetParam().states) {
    host.SetKeyState(f4Key, state);
    presses.push_back(KeyLatch(latch, f4Key));
  }
  EXPECT_EQ(presses, GetParam().presses);
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, KeyLatchTest,
    ::testing::Values(
        LatchCase{"HeldKeyFiresOnce", {down, down, down, down}, {true, false, false, false}},
        LatchCase{"ReleaseThenPressFiresAgain", {down, up, down}, {true, false, true}},
        LatchCase{"UpNeverFires", {up, up}, {false, false}},
        LatchCase{"ToggleBitIsIgnored", {toggled, toggled, up}, {false, false, false}},
        LatchCase{"DownWithToggleBitIsDown",
                  {downToggled, down, toggled, downToggled},
                  {true, false, false, true}},
        LatchCase{"AnyNegativeAnswerIsDown", {allBits, up, allBits}, {true, false, true}}),
    [](const ::testing::TestParamInfo<LatchCase>& test) { return test.param.name; });

TEST(IsKeyDown, ReadsTheKeyItIsGiven) {
  sim::Host& host = sim::Host::Instance();
  host.Reset();
  host.SetKeyDown(tabKey, true);
  EXPECT_TRUE(IsKeyDown(tabKey));
  EXPECT_FALSE(IsKeyDown(f3Key));
  ASSERT_EQ(host.events.size(), 2u);
  EXPECT_EQ(std::get<sim::KeyEvent>(host.events[0]).code, tabKey);
  EXPECT_EQ(std::get<sim::KeyEvent>(host.events[1]).code, f3Key);
}

// The simulator's key table, which scenario files, the timeline and the tests
// use, names the codes the plug-in itself reads.
TEST(KeyCodes, SimulatorTableAgreesWithThePlugIn) {
  struct PluginKey {
    std::string_view name;
    int code;
  };
  const PluginKey pluginKeys[] = {
      {"RIGHT_MOUSE", rightMouseButtonKey}, {"TAB", tabKey}, {"F3", f3Key}, {"F4", f4Key}};
  ASSERT_EQ(std::size(sim::scenarioKeys), std::size(pluginKeys));
  for (std::size_t i = 0; i < std::size(pluginKeys); ++i) {
    EXPECT_EQ(sim::scenarioKeys[i].name, pluginKeys[i].name);
    EXPECT_EQ(sim::scenarioKeys[i].code, pluginKeys[i].code) << pluginKeys[i].name;
  }
}

}  // namespace
