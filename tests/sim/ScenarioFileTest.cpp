// Scenario files: every key read into the scenario, and bad files refused with
// the file, line, column and key at fault.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "sim/world/ScenarioFile.h"
#include "tests/support/TestFolder.h"

namespace {

using sim::ParseScenario;
using sim::ScenarioError;

// The three [[input]] tables cover the three ways to end a press: up, frames, or neither. The
// second [[character]] leaves out velocity and health, and the [[change]] tables stand in reverse
// order of frame, so defaults and sorting are tested by the same text as the keys.
constexpr const char* everyKey = R"([run]
frames = 120
frame_ms = 20.0
seed = 99

[player]
position = [1.0, 2.0, 3.5]
health = 150
armour = 25
wanted = 3
in_car = true

[[character]]
position = [10.0, 0.0, 1.0]
velocity = [0.0, -2.0, 0.0]
health = 90

[[character]]
position = [-4, 5, 6]

[camera]
distance = 6.0
height = 2.0
heading = 30.0
pitch = -10.0
heading_rate = 5.0
pitch_rate = -1.0

[ground]
height = 4.0
slope = [0.5, -0.25]
wave_amplitude = 2.0
wave_length = 50.0

[[input]]
key = "RIGHT_MOUSE"
frame = 5
up = 9

[[input]]
key = "TAB"
frame = 7
frames = 3

[[input]]
key = "F3"
frame = 2

[[change]]
frame = 40
game_camera = false
camera_heading_rate = 0.0

[[change]]
frame = 10
health = 50
armour = 0
wanted = 1
in_car = false
camera_heading = 90.0
camera_pitch = 5.0
camera_pitch_rate = 2.5
)";

TEST(ScenarioFile, ReadsEveryKey) {
  sim::Scenario s = ParseScenario(everyKey, "every.toml");
  EXPECT_EQ(s.frames, 120u);
  EXPECT_EQ(s.frameMs, 20.0);
  EXPECT_EQ(s.seed, 99u);
  EXPECT_EQ(s.player.position.z, 3.5f);
  EXPECT_EQ(s.player.health, 150);
  EXPECT_EQ(s.player.armour, 25);
  EXPECT_EQ(s.player.wanted, 3);
  EXPECT_TRUE(s.player.inCar);
  ASSERT_EQ(s.characters.size(), 2u);
  EXPECT_EQ(s.characters[0].velocity.y, -2.0f);
  EXPECT_EQ(s.characters[0].health, 90);
  EXPECT_EQ(s.characters[1].position.x, -4.0f);  // integers are numbers too
  // The second character gives no velocity, so it must stand still.
  EXPECT_EQ(s.characters[1].velocity.x, 0.0f);
  EXPECT_EQ(s.camera.distance, 6.0f);
  EXPECT_EQ(s.camera.height, 2.0f);
  EXPECT_EQ(s.camera.heading, 30.0f);
  EXPECT_EQ(s.camera.pitch, -10.0f);
  EXPECT_EQ(s.camera.headingRate, 5.0f);
  EXPECT_EQ(s.camera.pitchRate, -1.0f);
  EXPECT_EQ(s.ground.height, 4.0f);
  EXPECT_EQ(s.ground.slopeX, 0.5f);
  EXPECT_EQ(s.ground.slopeY, -0.25f);
  EXPECT_EQ(s.ground.waveAmplitude, 2.0f);
  EXPECT_EQ(s.ground.waveLength, 50.0f);

  ASSERT_EQ(s.input.size(), 3u);
  // up is the first frame with the key released; frames counts held frames; a
  // press alone is held for one frame.
  EXPECT_EQ(s.input[0].code, 0x02);
  EXPECT_EQ(s.input[0].down, 5u);
  EXPECT_EQ(s.input[0].up, 9u);
  // Key names become Windows virtual-key codes: RIGHT_MOUSE is 0x02, TAB 0x09 and F3 0x72.
  EXPECT_EQ(s.input[1].code, 0x09);
  // frame = 7 with frames = 3 holds the key in frames 7, 8 and 9, so the release is in 10.
  EXPECT_EQ(s.input[1].up, 10u);
  EXPECT_EQ(s.input[2].code, 0x72);
  // With frame = 2 and no length given, the release falls in frame 3.
  EXPECT_EQ(s.input[2].up, 3u);

  // Changes come in the order of their frames, whatever the file's order.
  ASSERT_EQ(s.changes.size(), 2u);
  const sim::WorldChange& first = s.changes[0];
  // This is the second [[change]] table of the text, moved ahead of the one for frame 40.
  EXPECT_EQ(first.frame, 10u);
  EXPECT_EQ(first.health, 50);
  // armour is an optional, so this comparison also fails when it is unset. A written 0 has to
  // arrive as a set value, or the change would leave the armour as it was.
  EXPECT_EQ(first.armour, 0);
  EXPECT_EQ(first.wanted, 1);
  EXPECT_EQ(first.inCar, false);
  EXPECT_EQ(first.cameraHeading, 90.0f);
  EXPECT_EQ(first.cameraPitch, 5.0f);
  EXPECT_EQ(first.cameraPitchRate, 2.5f);
  EXPECT_FALSE(first.gameCameraExists.has_value());
  const sim::WorldChange& second = s.changes[1];
  EXPECT_EQ(second.gameCameraExists, false);
  EXPECT_EQ(second.cameraHeadingRate, 0.0f);
  EXPECT_FALSE(second.health.has_value());
}

TEST(ScenarioFile, AnEmptyFileIsAQuietWorld) {
  sim::Scenario s = ParseScenario("", "empty.toml");
  // The defaults must describe a run that can take place. A file that writes 0 for frames or
  // frame_ms is refused, so a default of 0 would be a value that no file may ask for.
  EXPECT_GT(s.frames, 0u);
  EXPECT_GT(s.frameMs, 0.0);
  EXPECT_TRUE(s.characters.empty());
  EXPECT_TRUE(s.input.empty());
  EXPECT_TRUE(s.changes.empty());
}

// One faulty scenario and the complete what() text expected for it. The comparison is exact, so
// rewording a message in the reader means changing the cases here too.
struct BadFile {
  const char* text;
  const char* message;
};

class BadScenario : public ::testing::TestWithParam<BadFile> {};

// Parsing has to end in a ScenarioError. An exception of another type leaves the body uncaught
// here, and GoogleTest reports that as a failure as well.
TEST_P(BadScenario, NamesFileLineColumnAndKey) {
  try {
    ParseScenario(GetParam().text, "bad.toml");
    FAIL() << "accepted:\n" << GetParam().text;
  } catch (const ScenarioError& error) {
    EXPECT_EQ(std::string(error.what()), GetParam().message);
  }
}

// Lines and columns count from 1, array indices from 0. A bad value is reported where the value
// starts: in frames = "many" the quote is the 10th character, hence 2:10. An unknown key is
// reported where the key itself starts. A missing key has no place of its own, so the table's
// header stands in for it: 3:1 is the second [[character]], whose index is 1. A bad array element
// gets its own column, as in 2:18 for position[1].
INSTANTIATE_TEST_SUITE_P(
    Cases, BadScenario,
    ::testing::Values(
        BadFile{"[run]\nframes = \"many\"\n", "bad.toml:2:10: run.frames: expected an integer"},
        BadFile{"[run]\nframes = 0\n",
                "bad.toml:2:10: run.frames: must be from 1 to 100000000, not 0"},
        BadFile{"[run]\nframe_ms = 0\n",
                "bad.toml:2:12: run.frame_ms: must be from 0.001 to 1000, not 0"},
        BadFile{"[run]\nseed = -1\n",
                "bad.toml:2:8: run.seed: must be from 0 to 4294967295, not -1"},
        BadFile{"[run]\nlength = 3\n", "bad.toml:2:1: run.length: unknown key"},
        // The TOML reader's test for Unicode spaces reaches an unreachable point for some letters.
        BadFile{"\"caf\xc3\xa9\" = 1\n",
                "bad.toml:1:5: a byte beyond ASCII outside a comment (scenario files are ASCII)"},
        BadFile{"colour = 1\n", "bad.toml:1:1: colour: unknown key"},
        BadFile{"run = 5\n", "bad.toml:1:7: run: expected a table ([run])"},
        BadFile{"[player]\nposition = [1.0, 2.0]\n",
                "bad.toml:2:12: player.position: expected an array of 3 numbers"},
        BadFile{"[player]\nposition = [1.0, \"x\", 2.0]\n",
                "bad.toml:2:18: player.position[1]: expected a number"},
        BadFile{"[player]\nposition = [1.0, nan, 2.0]\n",
                "bad.toml:2:18: player.position[1]: must be a finite number"},
        BadFile{
            "[player]\nhealth = 3000000000\n",
            "bad.toml:2:10: player.health: must be from -2147483648 to 2147483647, not 3000000000"},
        BadFile{"[player]\nwanted = -1\n",
                "bad.toml:2:10: player.wanted: must be from 0 to 2147483647, not -1"},
        BadFile{"[player]\nin_car = 1\n", "bad.toml:2:10: player.in_car: expected true or false"},
        BadFile{"[character]\nposition = [0, 0, 0]\n",
                "bad.toml:1:1: character: expected an array of tables ([[character]])"},
        BadFile{"[[character]]\nposition = [0, 0, 0]\n[[character]]\nhealth = 5\n",
                "bad.toml:3:1: character[1].position: missing"},
        BadFile{"[camera]\npitch = 95.0\n",
                "bad.toml:2:9: camera.pitch: must be from -90 to 90, not 95"},
        BadFile{"[camera]\ndistance = -1.0\n",
                "bad.toml:2:12: camera.distance: must be at least 0, not -1"},
        BadFile{"[camera]\nheight = 1e39\n",
                "bad.toml:2:10: camera.height: is beyond the range of a float, not 1e+39"},
        BadFile{"[ground]\nslope = [1.0]\n",
                "bad.toml:2:9: ground.slope: expected an array of 2 numbers"},
        BadFile{"[[input]]\nkey = \"F5\"\nframe = 3\n",
                "bad.toml:2:7: input[0].key: unknown key \"F5\" (F3, F4, TAB or RIGHT_MOUSE)"},
        BadFile{"[[input]]\nkey = \"F3\"\n", "bad.toml:1:1: input[0].frame: missing"},
        BadFile{"[[input]]\nframe = 3\n", "bad.toml:1:1: input[0].key: missing"},
        BadFile{"[[input]]\nkey = \"TAB\"\nframe = 3\nframes = 2\nup = 9\n",
                "bad.toml:5:6: input[0].up: give either frames or up, not both"},
        BadFile{"[[input]]\nkey = \"TAB\"\nframe = 3\nup = 3\n",
                "bad.toml:4:6: input[0].up: must come after frame"},
        BadFile{"[[input]]\nkey = \"TAB\"\nframe = 3\nframes = 0\n",
                "bad.toml:4:10: input[0].frames: must be from 1 to 100000000, not 0"},
        BadFile{"[[change]]\nframe = 3\n",
                "bad.toml:1:1: change[0]: changes nothing: give frame and at least one value"},
        BadFile{"[[change]]\nhealth = 3\ngame_camera = true\n",
                "bad.toml:1:1: change[0].frame: missing"},
        BadFile{"[[change]]\nframe = 3\ngame_camera = \"gone\"\n",
                "bad.toml:3:15: change[0].game_camera: expected true or false"},
        BadFile{"[[change]]\nframe = 3\nweather = 1\n",
                "bad.toml:3:1: change[0].weather: unknown key"}));

// The example of every key in the documentation is a scenario that reads.
TEST(ScenarioFile, TheDocumentedExampleReads) {
  // The path starts from the source folder compiled into the test, so the working directory does
  // not matter.
  std::ifstream doc(std::filesystem::path(HALVENOR_SOURCE_DIR) / "docs" / "scenarios.md");
  ASSERT_TRUE(doc) << "docs/scenarios.md";
  std::string example;
  bool inside = false;
  // Collects the first toml block of the document. Fenced blocks of another kind before it are
  // passed over, because their opening and closing fences both leave inside false.
  for (std::string line; std::getline(doc, line);) {
    if (line.starts_with("```")) {
      if (inside) {
        break;
      }
      // The fence has to match exactly; a trailing space or an extra word after toml would make
      // the block be skipped.
      inside = line == "```toml";
    } else if (inside) {
      // getline drops the newline. Without putting it back, the keys would run together on one
      // line.
      example += line + "\n";
    }
  }
  // If no toml block was found, the example is empty and still parses, as a quiet world. The
  // counts below are what catch that.
  sim::Scenario s = ParseScenario(example, "docs/scenarios.md");
  EXPECT_EQ(s.input.size(), 3u);
  EXPECT_EQ(s.changes.size(), 1u);
  // at() throws on an empty list, which matters because the size check above does not stop the
  // test.
  EXPECT_EQ(s.changes.at(0).gameCameraExists, false);
}

// Syntax errors come from the TOML reader, still with file, line and column.
TEST(ScenarioFile, SyntaxErrorsNameThePlace) {
  try {
    ParseScenario("[run]\nframes = = 3\n", "broken.toml");
    FAIL();
  } catch (const ScenarioError& error) {
    // Only the file and line are compared, since the rest of the message is worded by the TOML
    // reader.
    EXPECT_THAT(error.what(), ::testing::StartsWith("broken.toml:2:"));
  }
}

TEST(ScenarioFile, AMissingFileIsNamed) {
  halvenor_test::TestFolder folder("halvenor-scenario");
  std::filesystem::path missing = folder.path() / "none.toml";
  try {
    sim::LoadScenario(missing);
    FAIL();
  } catch (const ScenarioError& error) {
    // The last part is the operating system's text for the error, so the test expects the POSIX
    // wording.
    EXPECT_EQ(std::string(error.what()),
              missing.string() + ": cannot read the scenario file: No such file or directory");
  }
}

TEST(ScenarioFile, AFolderIsNoScenario) {
  halvenor_test::TestFolder folder("halvenor-scenario");
  // The folder has to exist, or the path would be refused as missing and not as a directory.
  std::filesystem::create_directories(folder.path());
  try {
    sim::LoadScenario(folder.path());
    FAIL();
  } catch (const ScenarioError& error) {
    EXPECT_EQ(std::string(error.what()),
              folder.path().string() + ": cannot read the scenario file: Is a directory");
  }
}

// Joins count copies of piece; a count of 0 or less gives an empty string.
std::string Repeated(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    text += piece;
  }
  return text;
}

// A text that nests deeper than the limit. The text is a std::string because the cases build it at
// run time. name becomes the end of the test's name, so it must be unique and hold only letters
// and digits.
struct DeepFile {
  const char* name;
  std::string text;
  const char* place;  // where the 257th level opens
};

class DeepScenario : public ::testing::TestWithParam<DeepFile> {};

// Each of these once overflowed the stack inside the TOML reader.
TEST_P(DeepScenario, IsRefusedWithTheDepthLimit) {
  try {
    ParseScenario(GetParam().text, "deep.toml");
    // The text is left out of this message, as it can be 200,000 characters long.
    FAIL() << "accepted";
  } catch (const ScenarioError& error) {
    EXPECT_EQ(std::string(error.what()),
              std::string("deep.toml:") + GetParam().place +
                  ": exceeded maximum nested value depth of 256 (dotted keys, table headers and "
                  "brackets)");
  }
}

// An opening bracket or brace and each dot of a key count as one level. In TableHeader the bracket
// is level 1 and dot n stands at column 2n + 1, so dot 256 opens level 257 at 513. DottedKey has
// no bracket: dot 257 stands at 2 * 257 = 514. A quoted part takes four columns, giving 4 * 257 =
// 1028. In the inline tables, the first brace, 200 dots and the second brace at column 410 make
// 202 levels; 55 more dots of two columns reach 520.
INSTANTIATE_TEST_SUITE_P(
    Cases, DeepScenario,
    ::testing::Values(DeepFile{"TableHeader", "[" + Repeated("a.", 100000) + "a]\n", "1:513"},
                      DeepFile{"DottedKey", Repeated("a.", 100000) + "a = 1\n", "1:514"},
                      DeepFile{"QuotedParts", Repeated("\"x\".", 300) + "a = 1\n", "1:1028"},
                      DeepFile{"DottedKeysInInlineTables",
                               "x = {" + Repeated("a.", 200) + "b = {" + Repeated("a.", 200) +
                                   "c = 1}}\n",
                               "1:520"}),
    [](const ::testing::TestParamInfo<DeepFile>& param) { return std::string(param.param.name); });

// Dots inside strings and comments, and the dot of a float, nest nothing.
TEST(ScenarioFile, DotsOutsideKeysAreNoNesting) {
  // Either run of 1000 dots would pass the limit of 256 if it were counted. The key name is
  // unknown on purpose: the error for it shows that parsing got beyond the depth check.
  std::string text = "# " + Repeated(".", 1000) + "\n[run]\nframe_ms = 1.5\n[[input]]\nkey = \"" +
                     Repeated(".", 1000) + "\"\nframe = 1\n";
  try {
    ParseScenario(text, "dots.toml");
    FAIL() << "accepted";
  } catch (const ScenarioError& error) {
    EXPECT_THAT(error.what(), ::testing::StartsWith("dots.toml:5:7: input[0].key: unknown key"));
  }
}

// A value, or a key, of megabytes is quoted in a line a person can read.
TEST(ScenarioFile, LongValuesAreQuotedShort) {
  // 1 << 20 is 1,048,576 characters, used first as a value and then as a key.
  const std::string huge(1 << 20, 'x');
  for (const std::string& text :
       {"[[input]]\nkey = \"" + huge + "\"\nframe = 1\n", "[run]\n" + huge + " = 1\n"}) {
    try {
      ParseScenario(text, "long.toml");
      FAIL() << "accepted";
    } catch (const ScenarioError& error) {
      // The limit covers the whole message, place and key path included. A failure prints the
      // first 200 characters, so that a broken limit does not flood the log.
      EXPECT_LT(std::string(error.what()).size(), 200u) << std::string(error.what()).substr(0, 200);
      // The dots show that the quoted text was cut, and the letters before them that its beginning
      // was kept.
      EXPECT_NE(std::string(error.what()).find("xxx..."), std::string::npos);
    }
  }
}

}  // namespace
