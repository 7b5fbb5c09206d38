// The simulated world's answers to each native, called through the host as
// the plug-in calls them.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <optional>

#include "sim/world/WorldNatives.h"
#include "tests/support/WorldCalls.h"

namespace halvenor_test {
namespace {

using ::testing::HasSubstr;

// These tests call natives on a simulated world and check the result, the out slots written, the
// error text or the picture of a frame. Each one first adjusts the scenario that SetUp filled in,
// then calls Start, and then makes its calls, with NextFrame between them where time has to pass.
// Some tests loop over a table of cases, and those that change the scenario, a timer or the time
// scale start the world again for each case. The constants are the handles the world is expected
// to give out.
constexpr std::uint32_t playerIndex = 0x100;
constexpr std::uint32_t playerChar = 0x1000;
// The others are numbered in the order of scenario.characters: the two from SetUp are 0x1001 and
// 0x1002, and one that a test adds is firstOther + 2, or 0x1003.
constexpr std::uint32_t firstOther = 0x1001;
constexpr std::uint32_t gameCam = 0x2000;

// SetUp only fills the scenario and does not start the world, so that a test can still change it.
// The added handles, positions and times in the tests are worked out from the values set here.
class WorldNatives : public WorldCalls {
 protected:
  // The player at the origin, one character 12 units ahead along +y at eye
  // height, one off to the side; the game camera 5 behind and 1 above the player.
  void SetUp() override {
    scenario.player.position = {0.0f, 0.0f, 0.0f};
    scenario.player.health = 180;
    scenario.player.armour = 40;
    scenario.player.wanted = 2;
    scenario.characters = {{{0.0f, 12.0f, 1.0f}, {}, 200}, {{30.0f, 0.0f, 0.0f}, {}, 200}};
    // At 40 ms a frame, 25 frames make one second of real time.
    scenario.frameMs = 40.0;
  }

  // Calls a native that takes a handle and writes three floats, such as a position or a rotation.
  // The handle is slot 0, so the values are in slots 1 to 3.
  sim::Vec3 Triple(std::string_view name, std::uint32_t handle) {
    sim::NativeEvent call = Call(name, {U(handle), Out(), Out(), Out()});
    EXPECT_EQ(call.error, "") << name;
    auto at = [&](std::size_t slot) {
      // Slots hold raw 32-bit values, so the bits are reinterpreted and not converted. A slot that
      // was not written reads as 0.0; the expectation on the error above keeps a refused call from
      // passing as a point at the origin.
      return std::bit_cast<float>(call.slots.at(slot).written.value_or(0));
    };
    return {at(1), at(2), at(3)};
  }
};

TEST_F(WorldNatives, PlayerLookupHandsOutThePlayersHandles) {
  Start();
  EXPECT_EQ(Result("GET_PLAYER_ID", {}), 0u);
  EXPECT_EQ(Result("CONVERT_INT_TO_PLAYERINDEX", {I(0)}), playerIndex);
  EXPECT_EQ(Written("GET_PLAYER_CHAR", {U(playerIndex), Out()}, 1), playerChar);

  sim::NativeEvent other = Call("CONVERT_INT_TO_PLAYERINDEX", {I(1)});
  EXPECT_THAT(other.error, HasSubstr("no player number 1"));
  EXPECT_EQ(other.result, 0u) << "a failed answer reads as 0";
  sim::NativeEvent wrong = Call("GET_PLAYER_CHAR", {U(7), Out()});
  EXPECT_THAT(wrong.error, HasSubstr("no player index 0x00000007"));
  // A refused call leaves its out slot unwritten, which is different from writing 0.
  EXPECT_FALSE(wrong.slots[1].written.has_value());
}

TEST_F(WorldNatives, CharactersHealthArmourCarAndPosition) {
  Start();
  EXPECT_EQ(Written("GET_CHAR_HEALTH", {U(playerChar), Out()}, 1), 180u);
  EXPECT_EQ(Written("GET_CHAR_ARMOUR", {U(playerChar), Out()}, 1), 40u);
  Call("ADD_ARMOUR_TO_CHAR", {U(playerChar), I(100)});
  // 40 from SetUp plus 100: the sum is not held to a limit of 100.
  EXPECT_EQ(Written("GET_CHAR_ARMOUR", {U(playerChar), Out()}, 1), 140u);
  EXPECT_FALSE(BoolResult("IS_CHAR_IN_ANY_CAR", {U(playerChar)}));
  EXPECT_EQ(Written("GET_CHAR_HEALTH", {U(firstOther), Out()}, 1), 200u);

  Call("SET_CHAR_COORDINATES", {U(playerChar), F(-7.5f), F(3.25f), F(11.0f)});
  // The three values are read back as set, with no height added. They are exact in binary, so
  // plain equality works.
  sim::Vec3 at = Triple("GET_CHAR_COORDINATES", playerChar);
  EXPECT_EQ(at.x, -7.5f);
  EXPECT_EQ(at.y, 3.25f);
  EXPECT_EQ(at.z, 11.0f);

  Call("SET_CHAR_FIRE_DAMAGE_MULTIPLIER", {U(playerChar), F(50000.0f)});
  // The multiplier is looked up in the world itself, not through another native.
  EXPECT_EQ(world->Player().fireDamageMultiplier, 50000.0f);

  sim::NativeEvent nobody = Call("GET_CHAR_HEALTH", {U(0), Out()});
  EXPECT_THAT(nobody.error, HasSubstr("no character 0x00000000"));
  EXPECT_FALSE(nobody.slots[1].written.has_value());
}

TEST_F(WorldNatives, TimedChangesApplyFromTheirFrame) {
  sim::WorldChange change;
  // The change is due in frame 2, so after one NextFrame the old health of 180 still stands and
  // after the second the new values do.
  change.frame = 2;
  change.health = 90;
  change.armour = 5;
  change.wanted = 5;
  change.inCar = true;
  scenario.changes = {change};
  Start();
  NextFrame();
  EXPECT_EQ(Written("GET_CHAR_HEALTH", {U(playerChar), Out()}, 1), 180u);
  NextFrame();
  EXPECT_EQ(Written("GET_CHAR_HEALTH", {U(playerChar), Out()}, 1), 90u);
  EXPECT_EQ(Written("GET_CHAR_ARMOUR", {U(playerChar), Out()}, 1), 5u);
  EXPECT_TRUE(BoolResult("IS_CHAR_IN_ANY_CAR", {U(playerChar)}));
  // The new level of 5 is greater than 4, where the 2 from SetUp would not be.
  EXPECT_TRUE(BoolResult("IS_WANTED_LEVEL_GREATER", {U(playerIndex), I(4)}));
}

TEST_F(WorldNatives, WantedLevelIsComparedStrictly) {
  Start();
  // Indexed by the level asked about. The entry for 2 is false because 2 is not greater than 2.
  const bool greater[] = {true, true, false, false, false};  // wanted level 2
  for (int level = 0; level < 5; ++level) {
    EXPECT_EQ(BoolResult("IS_WANTED_LEVEL_GREATER", {U(playerIndex), I(level)}), greater[level])
        << "level " << level;
  }
}

// low and high are two opposite corners of the area in the order they are passed; one case swaps
// them to show that the order does not matter.
struct AreaCase {
  const char* what;
  sim::Vec3 low, high;
  bool charactersSelected;
  bool occupied;
};

// The box runs from -0.3 to 0.3 in x, 11.7 to 12.3 in y and 0.1 to 1.9 in z, and touching a face
// counts as meeting it. The cases compute each face as centre plus or minus half size, since the
// rounded result matters: 1.0f - 0.9f is about 0.10000002, slightly above 0.1f, so an area ending
// at 0.1f would miss the feet. std::nextafter then gives the very next float beyond the face.
TEST_F(WorldNatives, AreaIsOccupiedWhenACharactersBoxMeetsIt) {
  // The character ahead stands at (0, 12, 1), 0.3 wide each way and 0.9 tall each way.
  const AreaCase cases[] = {
      {"around its centre", {-0.2f, 11.8f, 0.8f}, {0.2f, 12.2f, 1.2f}, true, true},
      {"touching its side", {0.3f, 11.8f, 0.8f}, {0.7f, 12.2f, 1.2f}, true, true},
      {"just beside it", {0.31f, 11.8f, 0.8f}, {0.71f, 12.2f, 1.2f}, true, false},
      {"above its head", {-0.2f, 11.8f, 2.0f}, {0.2f, 12.2f, 2.4f}, true, false},
      {"characters not selected", {-0.2f, 11.8f, 0.8f}, {0.2f, 12.2f, 1.2f}, false, false},
      {"corners given the other way", {0.2f, 12.2f, 1.2f}, {-0.2f, 11.8f, 0.8f}, true, true},
      {"at the player", {-0.2f, -0.2f, -0.2f}, {0.2f, 0.2f, 0.2f}, true, true},
      // Each face of its box touched, and one step beyond it.
      {"touching its left side", {-0.7f, 11.8f, 0.8f}, {0.0f - 0.3f, 12.2f, 1.2f}, true, true},
      {"one step left of it",
       {-0.7f, 11.8f, 0.8f},
       {std::nextafter(0.0f - 0.3f, -1.0f), 12.2f, 1.2f},
       true,
       false},
      {"one step right of it",
       {std::nextafter(0.0f + 0.3f, 1.0f), 11.8f, 0.8f},
       {0.7f, 12.2f, 1.2f},
       true,
       false},
      {"touching its back", {-0.2f, 11.0f, 0.8f}, {0.2f, 12.0f - 0.3f, 1.2f}, true, true},
      {"one step behind it",
       {-0.2f, 11.0f, 0.8f},
       {0.2f, std::nextafter(12.0f - 0.3f, 0.0f), 1.2f},
       true,
       false},
      {"touching its front", {-0.2f, 12.0f + 0.3f, 0.8f}, {0.2f, 13.0f, 1.2f}, true, true},
      {"one step in front of it",
       {-0.2f, std::nextafter(12.0f + 0.3f, 13.0f), 0.8f},
       {0.2f, 13.0f, 1.2f},
       true,
       false},
      {"touching its feet", {-0.2f, 11.8f, -1.0f}, {0.2f, 12.2f, 1.0f - 0.9f}, true, true},
      {"one step below its feet",
       {-0.2f, 11.8f, -1.0f},
       {0.2f, 12.2f, std::nextafter(1.0f - 0.9f, -1.0f)},
       true,
       false},
      {"touching the top of its head",
       {-0.2f, 11.8f, 1.0f + 0.9f},
       {0.2f, 12.2f, 3.0f},
       true,
       true},
      {"one step above its head",
       {-0.2f, 11.8f, std::nextafter(1.0f + 0.9f, 3.0f)},
       {0.2f, 12.2f, 3.0f},
       true,
       false},
  };
  Start();
  for (const AreaCase& c : cases) {
    // Six corner coordinates are followed by five flags. The third flag selects characters and is
    // the one that varies; the others stay false.
    EXPECT_EQ(BoolResult("IS_AREA_OCCUPIED",
                         {F(c.low.x), F(c.low.y), F(c.low.z), F(c.high.x), F(c.high.y), F(c.high.z),
                          B(false), B(false), B(c.charactersSelected), B(false), B(false)}),
              c.occupied)
        << c.what;
  }
}

TEST_F(WorldNatives, ClosestCharacterOtherThanThePlayer) {
  // This third character is 0.1 from the first point asked about and the one straight ahead is 0.4
  // from it. Both are within the radius, so the answer must come from distance and not from order.
  scenario.characters.push_back({{0.5f, 12.0f, 1.0f}, {}, 200});
  Start();
  auto closest = [&](sim::Vec3 at, float radius) {
    return Call("GET_CLOSEST_CHAR", {F(at.x), F(at.y), F(at.z), F(radius), I(1), I(1), Out()});
  };
  sim::NativeEvent nearer = closest({0.4f, 12.0f, 1.0f}, 1.0f);
  EXPECT_EQ(nearer.slots[6].written, firstOther + 2);
  // Only the low byte of the result is compared. A missing result counts as 0 here and as 1 where
  // 0 is expected below, so it fails both times.
  EXPECT_EQ(nearer.result.value_or(0) & 0xffu, 1u);

  sim::NativeEvent onPlayer = closest({0.0f, 0.0f, 0.0f}, 1.0f);
  EXPECT_FALSE(onPlayer.slots[6].written.has_value()) << "the player is never the closest";
  EXPECT_EQ(onPlayer.result.value_or(1) & 0xffu, 0u);
  // Finding nobody is an ordinary answer and not an error.
  EXPECT_EQ(onPlayer.error, "");

  EXPECT_FALSE(closest({0.0f, 10.5f, 1.0f}, 1.0f).slots[6].written.has_value()) << "out of radius";
  // From this point the character ahead is 1.5 away and the added one about 1.58. A radius of 1
  // reaches neither; 1.6 reaches both, and the nearer one wins.
  EXPECT_EQ(closest({0.0f, 10.5f, 1.0f}, 1.6f).slots[6].written, firstOther);
}

struct ClosestCase {
  const char* what;
  sim::Vec3 at;
  float radius;
  std::optional<std::uint32_t> found;  // none when nothing is written
};

TEST_F(WorldNatives, ClosestCharacterIsAtMostTheRadiusAwayAndTheFirstOfEquals) {
  // The character ahead at (0, 12, 1) and a third at (0, 14, 1): 1.5 from
  // (0, 10.5, 1) the first, and both 1 from (0, 13, 1).
  scenario.characters.push_back({{0.0f, 14.0f, 1.0f}, {}, 200});
  // A step is one float up or down, the smallest change that can tell "at most" from "less than".
  // In the last case the point moves about 0.000001 towards the third character, which is enough
  // to break the tie.
  const ClosestCase cases[] = {
      {"exactly at the radius", {0.0f, 10.5f, 1.0f}, 1.5f, firstOther},
      {"one step inside the radius", {0.0f, 10.5f, 1.0f}, std::nextafter(1.5f, 2.0f), firstOther},
      {"one step outside the radius", {0.0f, 10.5f, 1.0f}, std::nextafter(1.5f, 0.0f), {}},
      {"two equally near: the first in the scenario", {0.0f, 13.0f, 1.0f}, 5.0f, firstOther},
      {"two equally near at the radius", {0.0f, 13.0f, 1.0f}, 1.0f, firstOther},
      {"the third a step nearer", {0.0f, std::nextafter(13.0f, 14.0f), 1.0f}, 5.0f, firstOther + 2},
  };
  Start();
  for (const ClosestCase& c : cases) {
    sim::NativeEvent call =
        Call("GET_CLOSEST_CHAR", {F(c.at.x), F(c.at.y), F(c.at.z), F(c.radius), I(1), I(1), Out()});
    // Comparing optionals checks both sides at once: the right handle when someone is found, and
    // nothing written when nobody is.
    EXPECT_EQ(call.slots[6].written, c.found) << c.what;
    EXPECT_EQ(call.result.value_or(0) & 0xffu, c.found ? 1u : 0u) << c.what;
  }
}

struct AimCase {
  const char* what;
  float cameraHeading;
  bool buttonDown;
  std::uint32_t character;
  bool aimed;
  // Has a default so that the cases about heading alone can leave it out.
  float cameraPitch = 0.0f;
};

TEST_F(WorldNatives, FreeAimFindsCharactersInANarrowConeWhileTheButtonIsDown) {
  // From the camera at (0, -5, 1) the character ahead lies 17 along +y; 90
  // degrees of heading looks along -x. The camera swings round the player as
  // it turns. The cone is 4 degrees either side.
  const AimCase cases[] = {
      {"straight ahead", 0.0f, true, firstOther, true},
      {"button up", 0.0f, false, firstOther, false},
      {"camera turned 3 degrees: 2 off the line", 3.0f, true, firstOther, true},
      {"camera turned 10 degrees: 7 off the line", -10.0f, true, firstOther, false},
      {"looking away", 90.0f, true, firstOther, false},
      {"the player", 0.0f, true, playerChar, false},
      {"no character", 0.0f, true, 0, false},
      {"camera turned 5.6 degrees: 3.95 off the line", 5.6f, true, firstOther, true},
      {"camera turned 5.7 degrees: 4.02 off the line", 5.7f, true, firstOther, false},
      {"camera turned -5.6 degrees: 3.95 off the other way", -5.6f, true, firstOther, true},
      {"camera turned -5.7 degrees: 4.02 off the other way", -5.7f, true, firstOther, false},
      // Pitched down by atan(1/5), the line of sight runs through the player's
      // centre: the player is never aimed at, another character there is.
      {"the player on the line of sight", 0.0f, true, playerChar, false, -11.309932f},
      {"a character where the player stands", 0.0f, true, firstOther + 2, true, -11.309932f},
  };
  // Stands exactly where the player does, with handle firstOther + 2, so the two pitched cases
  // differ in nothing but which character is asked about.
  scenario.characters.push_back({{0.0f, 0.0f, 0.0f}, {}, 200});
  // The angle off the line is smaller than the turn, because the camera moves as it turns. At 5.7
  // degrees it has swung to about (0.50, -4.98), from where the character lies 1.68 degrees round
  // the same way, which leaves 4.02 and falls just outside the cone. At 5.6 degrees the same sum
  // leaves 3.95.
  for (const AimCase& c : cases) {
    scenario.camera.heading = c.cameraHeading;
    scenario.camera.pitch = c.cameraPitch;
    // The scenario outlives each case, so the press of an earlier one has to be removed or the
    // "button up" case would still have it.
    scenario.input.clear();
    if (c.buttonDown) {
      scenario.input.push_back({0x02, 0, 1});
    }
    Start();
    EXPECT_EQ(BoolResult("IS_PLAYER_FREE_AIMING_AT_CHAR", {U(playerIndex), U(c.character)}),
              c.aimed)
        << c.what;
  }
}

TEST_F(WorldNatives, RandomFloatsComeFromTheSeedWithinTheBounds) {
  // Starts the world afresh with the given seed and takes 20 numbers. The same seed must give the
  // same row even after another run, so the draws depend on nothing left over.
  auto draws = [&](std::uint32_t seed) {
    scenario.seed = seed;
    Start();
    std::vector<float> values;
    for (int i = 0; i < 20; ++i) {
      values.push_back(
          WrittenFloat("GENERATE_RANDOM_FLOAT_IN_RANGE", {F(-1000.0f), F(1000.0f), Out()}, 2));
    }
    return values;
  };
  std::vector<float> first = draws(7);
  EXPECT_EQ(draws(7), first);
  EXPECT_NE(draws(8), first);
  for (float value : first) {
    EXPECT_GE(value, -1000.0f);
    // The lower bound may be drawn, the upper one may not.
    EXPECT_LT(value, 1000.0f);
  }
  // A generator stuck on one value would pass the checks above.
  EXPECT_NE(first[0], first[1]);
}

TEST_F(WorldNatives, GroundHeightFromTheGroundModel) {
  scenario.ground.height = 3.0f;
  scenario.ground.slopeX = 0.5f;
  scenario.ground.slopeY = -0.25f;
  Start();
  // Height 3, plus 0.5 times x = 10, minus 0.25 times y = 4, gives 7. The numbers are exact in
  // binary, so equality holds.
  EXPECT_EQ(WrittenFloat("GET_GROUND_Z_FOR_3D_COORD", {F(10.0f), F(4.0f), F(1000.0f), Out()}, 3),
            3.0f + 5.0f - 1.0f);
  // Clears the height and slopes, so that the wave alone shapes the ground.
  scenario.ground = {};
  scenario.ground.waveAmplitude = 8.0f;
  scenario.ground.waveLength = 400.0f;
  Start();
  // x = 100 is a quarter of the wave's length of 400, where the wave stands at its full amplitude
  // of 8. Computing the wave rounds, hence the tolerance.
  EXPECT_NEAR(WrittenFloat("GET_GROUND_Z_FOR_3D_COORD", {F(100.0f), F(0.0f), F(1000.0f), Out()}, 3),
              8.0f, 1e-5f);
  // Probed from below the ground, there is no ground under the point.
  sim::NativeEvent below = Call("GET_GROUND_Z_FOR_3D_COORD", {F(100.0f), F(0.0f), F(2.0f), Out()});
  EXPECT_FALSE(below.slots[3].written.has_value());
}

// written says whether a probe starting at height z finds the ground; when it does not, the out
// slot stays untouched.
struct GroundProbeCase {
  const char* what;
  float z;
  bool written;
};

TEST_F(WorldNatives, GroundIsFoundFromItsHeightUp) {
  const GroundProbeCase cases[] = {
      {"from high above", 1000.0f, true},
      {"exactly at its height", 3.0f, true},
      {"one step above it", std::nextafter(3.0f, 4.0f), true},
      {"one step below it", std::nextafter(3.0f, 2.0f), false},
      {"from far below", -1000.0f, false},
  };
  scenario.ground.height = 3.0f;
  Start();
  for (const GroundProbeCase& c : cases) {
    sim::NativeEvent probe = Call("GET_GROUND_Z_FOR_3D_COORD", {F(5.0f), F(-2.0f), F(c.z), Out()});
    EXPECT_EQ(probe.slots[3].written.has_value(), c.written) << c.what;
    if (c.written) {
      // The slot must hold the ground's height and not the height the probe started from. Slots
      // are raw bits, so 3.0f is compared as bits too.
      EXPECT_EQ(probe.slots[3].written, std::bit_cast<std::uint32_t>(3.0f)) << c.what;
    }
  }
}

TEST_F(WorldNatives, TimersAdvanceByGameTime) {
  Start();
  Call("SETTIMERA", {I(0)});
  Call("SETTIMERB", {I(100)});
  NextFrame();  // 40 ms at full speed
  // The new scale counts from the next frame on: 40 + 4 + 4 = 48, and the timer that began at 100
  // stands at 148.
  Call("SET_TIME_SCALE", {F(0.1f)});
  NextFrame();  // 4 ms
  NextFrame();
  EXPECT_EQ(Result("TIMERA", {}), 48u);
  EXPECT_EQ(Result("TIMERB", {}), 148u);
  Call("SETTIMERA", {I(0)});
  EXPECT_EQ(Result("TIMERA", {}), 0u);
}

struct TimeScaleCase {
  const char* what;
  float timeScale;
  std::uint32_t timerA;  // after one frame of 40 ms from 7
};

// Any plug-in may set any time scale: the timers count modulo 2^32 like the
// game's 32-bit counters, and a frame whose game time is no number passes none.
TEST_F(WorldNatives, TimersCountIn32BitsUnderAnyTimeScale) {
  // At 1.25e8 times full speed, 40 ms becomes 5,000,000,000 ms; less 2^32 = 4,294,967,296 that
  // leaves 705,032,704, and with the starting 7 it is 705,032,711. In the last case 40 times 2^120
  // is a multiple of 2^32, so nothing is left over and the timer still reads 7.
  const TimeScaleCase cases[] = {
      {"full speed", 1.0f, 47u},
      {"negative: time stands", -2.0f, 7u},
      {"not a number: time stands", std::nanf(""), 7u},
      {"infinite: time stands", INFINITY, 7u},
      {"5e9 ms in one frame: past 2^32 once", 1.25e8f, 705032711u},
      {"2^120 times: 5 * 2^123 ms, whole wraps only", std::ldexp(1.0f, 120), 7u},
  };
  for (const TimeScaleCase& c : cases) {
    // A new world for each case, so that neither the timer nor an infinite time scale is carried
    // into the next one.
    Start();
    Call("SETTIMERA", {I(7)});
    Call("SET_TIME_SCALE", {F(c.timeScale)});
    NextFrame();
    EXPECT_EQ(Result("TIMERA", {}), c.timerA) << c.what;
  }
}

TEST_F(WorldNatives, CharactersWalkInGameTime) {
  // One character at the origin with a speed of 2 a second along x. It replaces the two from
  // SetUp, so the handle firstOther now means this one.
  scenario.characters = {{{0.0f, 0.0f, 0.0f}, {2.0f, 0.0f, 0.0f}, 200}};
  Start();
  Call("SET_TIME_SCALE", {F(0.5f)});
  for (int frame = 0; frame < 25; ++frame) {
    NextFrame();
  }
  // 25 frames of 40 ms at half speed: half a second of game time.
  EXPECT_NEAR(Triple("GET_CHAR_COORDINATES", firstOther).x, 1.0f, 1e-5f);
  // The pictures see them where they have walked to, and not the player among them.
  sim::FrameSnapshot seen = NextFrame();
  ASSERT_EQ(seen.otherCharacters.size(), 1u);
  // The picture comes from a 26th NextFrame, yet x is still 1.0: a further step would add 0.04,
  // far over the tolerance. The snapshot therefore shows the frame that is ending, before the
  // characters move on.
  EXPECT_NEAR(seen.otherCharacters[0].x, 1.0f, 1e-5f);
}

TEST_F(WorldNatives, GameCameraFollowsThePlayerAndTurnsInRealTime) {
  scenario.player.position = {10.0f, 20.0f, 2.0f};
  scenario.camera.heading = 90.0f;
  scenario.camera.pitch = -10.0f;
  scenario.camera.headingRate = 25.0f;
  Start();
  EXPECT_EQ(Written("GET_GAME_CAM", {Out()}, 0), gameCam);
  EXPECT_TRUE(BoolResult("DOES_CAM_EXIST", {U(gameCam)}));
  // Heading 90 looks along -x, so the camera sits 5 along +x of the player.
  sim::Vec3 position = Triple("GET_CAM_POS", gameCam);
  EXPECT_EQ(position.x, 15.0f);
  EXPECT_EQ(position.y, 20.0f);
  // One above the player's height of 2. The pitch of -10 tilts the view but does not shift the
  // camera.
  EXPECT_EQ(position.z, 3.0f);
  sim::Vec3 rotation = Triple("GET_CAM_ROT", gameCam);
  EXPECT_EQ(rotation.x, -10.0f);
  EXPECT_EQ(rotation.z, 90.0f);

  // Set to show that the camera ignores it: 25 degrees a second for 25 frames of 40 ms turns 90
  // into 115, whereas scaled time would give 92.5.
  Call("SET_TIME_SCALE", {F(0.1f)});
  for (int frame = 0; frame < 25; ++frame) {
    NextFrame();
  }
  // One second of real time, whatever the time scale.
  EXPECT_NEAR(Triple("GET_CAM_ROT", gameCam).z, 115.0f, 1e-3f);
}

TEST_F(WorldNatives, TheGameCameraCanCeaseToExist) {
  sim::WorldChange change;
  change.frame = 1;
  change.gameCameraExists = false;
  scenario.changes = {change};
  Start();
  NextFrame();
  EXPECT_FALSE(BoolResult("DOES_CAM_EXIST", {U(gameCam)}));
  // The handle is one the world knows, but while the camera is gone a call on it is refused and
  // writes nothing.
  sim::NativeEvent pos = Call("GET_CAM_POS", {U(gameCam), Out(), Out(), Out()});
  EXPECT_THAT(pos.error, HasSubstr("does not exist"));
  EXPECT_FALSE(pos.slots[1].written.has_value());
}

TEST_F(WorldNatives, ScriptedCamerasKeepPoseAndTargetAndTakeTheView) {
  Start();
  std::uint32_t camera = Written("CREATE_CAM", {I(14), Out()}, 1);
  EXPECT_NE(camera, gameCam);
  EXPECT_TRUE(BoolResult("DOES_CAM_EXIST", {U(camera)}));
  Call("SET_CAM_POS", {U(camera), F(0.0f), F(-10.0f), F(1.0f)});
  Call("SET_CAM_ROT", {U(camera), F(5.0f), F(0.0f), F(-90.0f)});
  // Marking the camera as propagating is not enough to take the view. The next picture still comes
  // from the game camera at y = -5, until the scripted cameras are activated.
  Call("SET_CAM_PROPAGATE", {U(camera), B(true)});
  EXPECT_EQ(Triple("GET_CAM_ROT", camera).z, -90.0f);

  sim::FrameSnapshot gameView = NextFrame();
  EXPECT_FALSE(gameView.scriptedCams);
  EXPECT_EQ(gameView.viewPosition.y, -5.0f);

  Call("ACTIVATE_SCRIPTED_CAMS", {B(true), B(true)});
  // Pointed at the character ahead, along +y and level with it.
  Call("POINT_CAM_AT_PED", {U(camera), U(firstOther)});
  sim::FrameSnapshot scripted = NextFrame();
  EXPECT_TRUE(scripted.scriptedCams);
  EXPECT_EQ(scripted.viewPosition.y, -10.0f);
  // Camera and character are both at height 1 and x = 0, so the view is level with heading 0.
  // Pointing thus overrides the pitch of 5 and heading of -90 set before.
  EXPECT_NEAR(scripted.viewRotation.x, 0.0f, 1e-4f);
  EXPECT_NEAR(scripted.viewRotation.z, 0.0f, 1e-4f);

  // Pointed at the ground straight below: looking down, the heading kept.
  Call("POINT_CAM_AT_COORD", {U(camera), F(0.0f), F(-10.0f), F(0.0f)});
  sim::Vec3 down = Triple("GET_CAM_ROT", camera);
  EXPECT_EQ(down.x, -90.0f);
  // Straight down has no heading of its own. The one kept is the -90 from SET_CAM_ROT, not the 0
  // the camera had while pointed at the character.
  EXPECT_EQ(down.z, -90.0f);

  Call("ACTIVATE_SCRIPTED_CAMS", {B(false), B(false)});
  EXPECT_EQ(NextFrame().viewPosition.y, -5.0f);

  Call("DESTROY_CAM", {U(camera)});
  EXPECT_FALSE(BoolResult("DOES_CAM_EXIST", {U(camera)}));
  EXPECT_THAT(Call("SET_CAM_POS", {U(camera), F(0), F(0), F(0)}).error,
              HasSubstr("no scripted camera"));
  EXPECT_THAT(Call("DESTROY_CAM", {U(camera)}).error, HasSubstr("no scripted camera"));
  // The game camera exists, so it gets a message of its own instead of the one for an unknown
  // handle.
  EXPECT_THAT(Call("SET_CAM_POS", {U(gameCam), F(0), F(0), F(0)}).error,
              HasSubstr("moved by the game"));
  EXPECT_NE(Written("CREATE_CAM", {I(14), Out()}, 1), camera) << "handles are not reused";
}

TEST_F(WorldNatives, TexturesAndTheFramesDrawList) {
  Start();
  std::uint32_t blips = Result("LOAD_TXD", {T("blips")});
  EXPECT_EQ(Result("LOAD_TXD", {T("blips")}), blips) << "loaded again, the same dictionary";
  std::uint32_t radar = Result("GET_TEXTURE", {U(blips), T("RADAR_LEVEL")});
  EXPECT_EQ(Result("GET_TEXTURE", {U(blips), T("RADAR_LEVEL")}), radar);
  EXPECT_THAT(Call("GET_TEXTURE", {U(0x1234), T("UP_ARROW")}).error,
              HasSubstr("no texture dictionary"));

  Call("DRAW_RECT", {F(0.1f), F(0.2f), F(0.3f), F(0.4f), I(1), I(2), I(3), I(4)});
  Call("DRAW_SPRITE",
       {U(radar), F(0.5f), F(0.6f), F(0.01f), F(0.02f), F(45.0f), I(-1), I(-1), I(-1), I(230)});
  // The texture handle is unknown, so the call reports an error, yet the sprite still joins the
  // draw list with an empty texture name. That is why three draws are expected below.
  sim::NativeEvent blank = Call("DRAW_SPRITE", {U(0x9999), F(0.5f), F(0.5f), F(0.1f), F(0.1f),
                                                F(0.0f), I(-1), I(-1), I(-1), I(255)});
  EXPECT_THAT(blank.error, HasSubstr("no texture"));
  Call("HIDE_HUD_AND_RADAR_THIS_FRAME", {});
  Call("SET_TIMECYCLE_MODIFIER", {T("cabaret")});

  sim::FrameSnapshot drawn = NextFrame();
  ASSERT_EQ(drawn.draws.size(), 3u);
  // std::get throws when the entry is of the other kind, so these reads also check that draws keep
  // the order of the calls.
  const auto& rect = std::get<sim::RectDraw>(drawn.draws[0]);
  EXPECT_EQ(rect.height, 0.4f);
  EXPECT_EQ(rect.colour.alpha, 4);
  const auto& sprite = std::get<sim::SpriteDraw>(drawn.draws[1]);
  EXPECT_EQ(sprite.texture, "RADAR_LEVEL");
  EXPECT_EQ(sprite.rotation, 45.0f);
  // Colour values are passed on as given: -1 is neither clamped nor turned into 255.
  EXPECT_EQ(sprite.colour.red, -1);
  EXPECT_EQ(std::get<sim::SpriteDraw>(drawn.draws[2]).texture, "");
  EXPECT_TRUE(drawn.hudHidden);
  EXPECT_EQ(drawn.filter, "cabaret");

  // Draws and the hidden HUD last one frame; the filter stays until cleared.
  sim::FrameSnapshot next = NextFrame();
  EXPECT_TRUE(next.draws.empty());
  EXPECT_FALSE(next.hudHidden);
  EXPECT_EQ(next.filter, "cabaret");
  Call("CLEAR_TIMECYCLE_MODIFIER", {});
  EXPECT_FALSE(NextFrame().filter.has_value());
}

// A native the world does not answer would read as 0 and write nothing, silently.
TEST_F(WorldNatives, EveryCatalogueNativeHasAnAnswer) {
  Start();
  std::vector<std::string_view> answered;
  // The sim:: is needed, because inside this test the plain name means the fixture class.
  for (const sim::WorldNative& native : sim::WorldNatives(*world)) {
    answered.push_back(native.name);
  }
  // Checked in one direction: each catalogue entry needs an answer, while an answer without a
  // catalogue entry would not fail here.
  for (const sim::NativeInfo& native : sim::NativeCatalogue()) {
    EXPECT_THAT(answered, ::testing::Contains(native.name));
  }
}

}  // namespace
}  // namespace halvenor_test
