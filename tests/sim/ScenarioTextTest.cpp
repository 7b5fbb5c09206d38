// A scenario written back as text reads as the same scenario, every value to
// the bit, with the input and changes in their order and their comments kept.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>

#include "sim/world/ScenarioFile.h"
#include "sim/world/ScenarioKeys.h"
#include "sim/world/ScenarioText.h"

namespace {

using ::testing::HasSubstr;

// Floats whose shortest decimal forms are the hard ones to read back.
const float awkward[] = {
    0.1f,        -0.0f,       1e-30f,      3.4028235e38f,
    -123456.79f, 16777217.0f, 1.0f / 3.0f, std::numeric_limits<float>::denorm_min()};

// The pattern of the float, for comparisons stricter than ==: 0.0f and -0.0f are equal as numbers,
// but their sign bits differ.
std::uint32_t Bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

void ExpectSameVec(const sim::Vec3& a, const sim::Vec3& b, const char* what) {
  EXPECT_EQ(Bits(a.x), Bits(b.x)) << what;
  EXPECT_EQ(Bits(a.y), Bits(b.y)) << what;
  EXPECT_EQ(Bits(a.z), Bits(b.z)) << what;
}

// A scenario with values in each section that a careless writer would lose. It keeps to what the
// reader accepts, since the text has to parse again: the distance, for one, may be tiny but not
// negative.
sim::Scenario Rich() {
  sim::Scenario scenario;
  scenario.frames = 1234;
  scenario.frameMs = 16.666666666666668;
  // Above the largest signed 32-bit value, 2147483647, yet within the 4294967295 allowed for a
  // seed.
  scenario.seed = 4000000000u;
  scenario.player = {{awkward[0], awkward[1], awkward[2]}, -5, 7, 3, true};
  // awkward[3] is the largest finite float, so its decimal form must not round up past the range
  // that the reader checks.
  scenario.characters.push_back(
      {{awkward[3], awkward[4], awkward[5]}, {awkward[6], 0.5f, -2.0f}, 120});
  scenario.characters.push_back({{1.0f, 2.0f, 3.0f}, {}, 200});
  scenario.camera = {awkward[7], 1.5f, -40.0f, -89.5f, 10.0f, -0.25f};
  scenario.ground = {0.5f, 0.01f, -0.02f, 2.0f, 37.5f};
  // Listed in order of their first frame and given as down and up: the first press is held in
  // frame 30 alone, the second in frames 90 to 399.
  scenario.input = {{sim::f4Key, 30, 31},
                    {sim::rightMouseButtonKey, 90, 400},
                    {sim::tabKey, 300, 301},
                    {sim::f3Key, 540, 541}};
  sim::WorldChange first;
  first.frame = 450;
  first.health = 140;
  first.wanted = 4;
  first.cameraHeading = awkward[0];
  sim::WorldChange second;
  // The same frame as the first change. Sorting by frame cannot tell the two apart, so their order
  // survives only if equal frames are left as they stand.
  second.frame = 450;
  second.armour = -1;
  second.inCar = false;
  second.gameCameraExists = true;
  second.cameraPitch = -90.0f;
  second.cameraHeadingRate = awkward[4];
  // A set 0 differs from an unset field and has to be written out.
  second.cameraPitchRate = 0.0f;
  scenario.changes = {first, second};
  return scenario;
}

TEST(ScenarioText, ReadsBackAsTheSameScenarioToTheBit) {
  const sim::Scenario written = Rich();
  const sim::Scenario read = sim::ParseScenario(sim::ScenarioText(written, {}), "written.toml");
  EXPECT_EQ(read.frames, written.frames);
  // frameMs is a double, so it needs a 64-bit comparison of its own.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(read.frameMs),
            std::bit_cast<std::uint64_t>(written.frameMs));
  EXPECT_EQ(read.seed, written.seed);
  ExpectSameVec(read.player.position, written.player.position, "player");
  EXPECT_EQ(read.player.health, -5);
  EXPECT_EQ(read.player.armour, 7);
  EXPECT_EQ(read.player.wanted, 3);
  EXPECT_TRUE(read.player.inCar);
  ASSERT_EQ(read.characters.size(), 2u);
  ExpectSameVec(read.characters[0].position, written.characters[0].position, "character");
  ExpectSameVec(read.characters[0].velocity, written.characters[0].velocity, "velocity");
  EXPECT_EQ(read.characters[0].health, 120);
  // Goes through the fields by pointer to member. A field added to the setup has to be added to
  // this list to be compared.
  for (auto member : {&sim::GameCameraSetup::distance, &sim::GameCameraSetup::height,
                      &sim::GameCameraSetup::heading, &sim::GameCameraSetup::pitch,
                      &sim::GameCameraSetup::headingRate, &sim::GameCameraSetup::pitchRate}) {
    EXPECT_EQ(Bits(read.camera.*member), Bits(written.camera.*member));
  }
  for (auto member :
       {&sim::GroundSetup::height, &sim::GroundSetup::slopeX, &sim::GroundSetup::slopeY,
        &sim::GroundSetup::waveAmplitude, &sim::GroundSetup::waveLength}) {
    EXPECT_EQ(Bits(read.ground.*member), Bits(written.ground.*member));
  }
  ASSERT_EQ(read.input.size(), written.input.size());
  for (std::size_t i = 0; i < read.input.size(); ++i) {
    EXPECT_EQ(read.input[i].code, written.input[i].code) << i;
    EXPECT_EQ(read.input[i].down, written.input[i].down) << i;
    EXPECT_EQ(read.input[i].up, written.input[i].up) << i;
  }
  ASSERT_EQ(read.changes.size(), 2u);
  EXPECT_EQ(read.changes[0].health, 140) << "two changes of one frame keep their order";
  EXPECT_EQ(read.changes[0].wanted, 4);
  EXPECT_EQ(Bits(*read.changes[0].cameraHeading), Bits(awkward[0]));
  EXPECT_FALSE(read.changes[0].armour.has_value()) << "what a change leaves alone stays unset";
  EXPECT_EQ(read.changes[1].armour, -1);
  EXPECT_EQ(read.changes[1].inCar, false);
  EXPECT_EQ(read.changes[1].gameCameraExists, true);
  EXPECT_EQ(Bits(*read.changes[1].cameraPitch), Bits(-90.0f));
  EXPECT_EQ(Bits(*read.changes[1].cameraHeadingRate), Bits(awkward[4]));
  EXPECT_EQ(Bits(*read.changes[1].cameraPitchRate), Bits(0.0f));
}

TEST(ScenarioText, CommentsNameWhatWasPlayedLive) {
  // The first list belongs to the input and the second to the changes, matched by position. The
  // second text of each therefore lands on RIGHT_MOUSE and on the change that sets armour to -1.
  // The input list is shorter than the four presses, and the rest go without a comment.
  const std::string text = sim::ScenarioText(
      Rich(), {{"", "live: RIGHT_MOUSE held in the browser"}, {"", "live: armour = -1"}});
  // The comment stands directly above its table. The release is written as up = 400, not as a
  // number of frames.
  EXPECT_THAT(text, HasSubstr("\n# live: RIGHT_MOUSE held in the browser\n[[input]]\nkey = "
                              "\"RIGHT_MOUSE\"\nframe = 90\nup = 400\n"));
  EXPECT_THAT(text, HasSubstr("\n# live: armour = -1\n[[change]]\nframe = 450\narmour = -1\n"));
  // Searching from the first [[input]] on, the next live comment must be the one for RIGHT_MOUSE.
  EXPECT_EQ(text.find("# live", text.find("[[input]]")), text.find("# live: RIGHT"))
      << "no comment where none is given";
}

}  // namespace
