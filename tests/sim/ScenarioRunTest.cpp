// Whole runs of the built plug-in through a scenario: the trace holds what the
// plug-in must call, in order and in the host frame in which it called it.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>

#include "sim/run/ScenarioRun.h"
#include "sim/trace/TraceHeader.h"
#include "sim/trace/TraceReader.h"
#include "sim/world/ScenarioFile.h"
#include "tests/support/TestFolder.h"

namespace {

using nlohmann::json;
using ::testing::ElementsAre;
using ::testing::Pair;

// Each test turns a scenario text into a run and then reads the files that the run left in dir.
// The helpers open the trace afresh on each call, so they show the latest run.
class ScenarioRun : public ::testing::Test {
 protected:
  // The order of these three members matters: dir refers to the path held by folder, and settings
  // is initialised from dir.
  halvenor_test::TestFolder folder{"halvenor-run"};
  const std::filesystem::path& dir = folder.path();
  sim::RunSettings settings{.plugin = HALVENOR_PLUGIN_PATH, .outDir = dir, .pictures = false};

  // settings lives as long as the test, so a plug-in, window or compression set before a call also
  // applies to later calls. The frame count is the exception: it is taken from the scenario each
  // time. Runs share one folder, so a test that compares two of them must read the first trace
  // before starting the second.
  sim::RunSummary Run(std::string_view scenarioText) {
    sim::Scenario scenario = sim::ParseScenario(scenarioText, "test.toml");
    settings.frames = scenario.frames;
    return sim::RunScenario(scenario, settings, [](std::uint64_t) {});
  }

  // The whole file as one string, header included; a file that cannot be opened gives an empty
  // string.
  std::string TraceText() const {
    std::ifstream in(dir / "trace.jsonl");
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::string HeaderLine() const {
    std::ifstream in(dir / "trace.jsonl");
    std::string line;
    std::getline(in, line);
    return line;
  }

  // The events after the header line.
  std::vector<json> Trace() const {
    std::vector<json> lines;
    std::ifstream in(dir / "trace.jsonl");
    std::string header;
    std::getline(in, header);
    // A line that is not valid JSON makes json::parse throw, which fails the test that asked for
    // the trace.
    for (std::string line; std::getline(in, line);) {
      lines.push_back(json::parse(line));
    }
    return lines;
  }

  // Keeps the trace's order. The lines must have a "frame" key, because operator[] on a const json
  // requires the key to exist. The header has none, so pass the result of Trace(), which drops it.
  static std::vector<json> InFrame(const std::vector<json>& trace, std::uint64_t frame) {
    std::vector<json> lines;
    for (const json& line : trace) {
      if (line["frame"] == frame) {
        lines.push_back(line);
      }
    }
    return lines;
  }

  // "NAME" for natives, "key CODE", "wait MS", "frame".
  static std::vector<std::string> Outline(const std::vector<json>& lines) {
    // One short string for each line, so that positions in the outline and in lines match and a
    // test can find a call in one and read its arguments in the other. A native whose name is null
    // cannot be outlined: converting null to a string throws.
    std::vector<std::string> outline;
    for (const json& line : lines) {
      std::string event = line["event"];
      if (event == "native") {
        outline.push_back(line["name"]);
      } else if (event == "key") {
        outline.push_back("key " + std::to_string(line["code"].get<int>()));
      } else if (event == "wait") {
        outline.push_back("wait " + std::to_string(line["ms"].get<int>()));
      } else {
        outline.push_back(event);
      }
    }
    return outline;
  }
};

TEST_F(ScenarioRun, AQuietFrameLooksUpThePlayerReadsF4AndF3AndWaits) {
  Run("[run]\nframes = 1\n[player]\nposition = [1.0, 2.0, 3.0]\nhealth = 150\n");
  std::vector<json> trace = Trace();
  // slots are the raw 32-bit words of the call and args their decoded values, so 0x00000100
  // appears as 256. A slot that points to a result is written as "out", and the value stored
  // through it stands in args: GET_PLAYER_CHAR has no result of its own but hands out the
  // character 4096. Keys 115 and 114 are F4 and F3.
  const json expected = json::parse(R"([
    {"frame":0,"event":"native","name":"GET_PLAYER_ID","hash":"0x1cc648ea","slots":[],"args":[],"result":0},
    {"frame":0,"event":"native","name":"CONVERT_INT_TO_PLAYERINDEX","hash":"0x8035e327",
     "slots":["0x00000000"],"args":[0],"result":256},
    {"frame":0,"event":"native","name":"GET_PLAYER_CHAR","hash":"0x6b86410e",
     "slots":["0x00000100","out"],"args":[256,{"out":4096}],"result":null},
    {"frame":0,"event":"key","code":115,"down":false},
    {"frame":0,"event":"key","code":114,"down":false},
    {"frame":0,"event":"wait","ms":0}
  ])");
  // Six calls and the line that closes the frame. The loop below covers the six; the closing line
  // is checked field by field, because it holds more than this test is about.
  ASSERT_EQ(trace.size(), 7u);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(trace[i], expected[i]) << i;
  }
  const json& frame = trace[6];
  EXPECT_EQ(frame["event"], "frame");
  EXPECT_EQ(frame["time_scale"], 1);
  EXPECT_TRUE(frame["filter"].is_null());
  EXPECT_EQ(frame["scripted_cams"], false);
  EXPECT_EQ(frame["player"], json::parse(R"({"position":[1,2,3],"health":150,"armour":0})"));
  EXPECT_EQ(frame["hud_hidden"], false);
  EXPECT_EQ(frame["draws"], 0);
}

TEST_F(ScenarioRun, TheTraceStartsWithAHeaderOfTheRun) {
  Run("[run]\nframes = 2\nframe_ms = 20\n");
  // The line is compared as text, so the order of the header's keys is fixed too. A run without a
  // window has no "window" key.
  EXPECT_EQ(HeaderLine(),
            R"({"event":"header","format":"halvenor-trace","version":"1.0","simulator":")" +
                std::string(sim::SimulatorVersion()) + R"(","frames":2,"frame_ms":20})");
  EXPECT_EQ(Trace().front()["event"], "native");
}

TEST_F(ScenarioRun, F4LoadsTheTexturesAndTheOverlayHidesTheGameHud) {
  Run("[run]\nframes = 2\n[player]\narmour = 10\n[[input]]\nkey = \"F4\"\nframe = 1\n");
  std::vector<json> frame1 = InFrame(Trace(), 1);
  std::vector<std::string> outline = Outline(frame1);
  // Makes the iterators up to begin() + 11 and the indices up to 10 below valid.
  ASSERT_GE(outline.size(), 12u);
  // The first three entries are the player lookup that opens each pass, so the comparison starts
  // at the F4 key check.
  EXPECT_THAT(std::vector<std::string>(outline.begin() + 3, outline.begin() + 11),
              ElementsAre("key 115", "ADD_ARMOUR_TO_CHAR", "LOAD_TXD", "GET_TEXTURE", "LOAD_TXD",
                          "GET_TEXTURE", "LOAD_TXD", "GET_TEXTURE"));
  // 4096 is the character that GET_PLAYER_CHAR handed out in the same pass.
  EXPECT_EQ(frame1[4]["args"], json::parse("[4096, 100]"));
  const char* dictionaries[] = {"blips", "buttons_360", "HUD"};
  const char* textures[] = {"RADAR_LEVEL", "UP_ARROW", "FAVORITE_STAR"};
  for (int i = 0; i < 3; ++i) {
    // Loads and lookups alternate from index 5: the pairs are 5 and 6, 7 and 8, 9 and 10.
    const json& load = frame1[5 + 2 * i];
    const json& get = frame1[6 + 2 * i];
    EXPECT_EQ(load["slots"], json::parse(R"(["text"])"));
    EXPECT_EQ(load["args"][0], dictionaries[i]);
    EXPECT_EQ(get["args"][0], load["result"])
        << "the texture comes from the dictionary just loaded";
    EXPECT_EQ(get["args"][1], textures[i]);
  }
  const json& end = frame1.back();
  EXPECT_EQ(end["event"], "frame");
  EXPECT_EQ(end["hud_hidden"], true);
  EXPECT_GT(end["draws"], 0);
  // The scenario's 10 and the 100 added by the call. The trace's closing line shows the state
  // after the frame's calls.
  EXPECT_EQ(end["player"]["armour"], 110);
}

// F3 starts the switch: the destination is drawn and the ground probed, then
// the wait inside the start moves the rest of that pass into the next host frame.
TEST_F(ScenarioRun, TheSwitchStartWaitsInsideThePass) {
  Run(R"([run]
frames = 3
seed = 5
[ground]
height = 7.5
[camera]
distance = 5.0
height = 1.0
heading = 0.0
[[input]]
key = "F3"
frame = 1
)");
  std::vector<json> trace = Trace();
  // F3 goes down in frame 1. The pass gets as far as the start's wait, so the frame closes with
  // the game camera still in charge.
  std::vector<json> frame1 = InFrame(trace, 1);
  EXPECT_THAT(
      Outline(frame1),
      ElementsAre("GET_PLAYER_ID", "CONVERT_INT_TO_PLAYERINDEX", "GET_PLAYER_CHAR", "key 115",
                  "key 114", "GENERATE_RANDOM_FLOAT_IN_RANGE", "GENERATE_RANDOM_FLOAT_IN_RANGE",
                  "GET_GROUND_Z_FOR_3D_COORD", "wait 0", "frame"));
  const json& destX = frame1[5]["args"];
  const json& destY = frame1[6]["args"];
  EXPECT_EQ(destX[0], -1000);
  EXPECT_EQ(destX[1], 1000);
  // Both draws use the same range, so equal values would mean that the generator did not move on
  // between them.
  EXPECT_NE(destX[2]["out"], destY[2]["out"]);
  // The probe starts at height 1000 above the drawn x and y and reports the ground there. The
  // ground has no slope or waves, so the answer is its height, 7.5, wherever the destination
  // falls.
  EXPECT_EQ(frame1[7]["args"],
            json::array({destX[2]["out"], destY[2]["out"], 1000, {{"out", 7.5}}}));
  EXPECT_EQ(frame1.back()["scripted_cams"], false);

  std::vector<json> frame2 = InFrame(trace, 2);
  std::vector<std::string> outline = Outline(frame2);
  ASSERT_GE(outline.size(), 12u);
  EXPECT_THAT(std::vector<std::string>(outline.begin(), outline.begin() + 12),
              ElementsAre("GET_GAME_CAM", "GET_CAM_POS", "GET_CAM_ROT", "CREATE_CAM", "SET_CAM_POS",
                          "SET_CAM_ROT", "SET_CAM_PROPAGATE", "ACTIVATE_SCRIPTED_CAMS",
                          "SET_TIMECYCLE_MODIFIER", "SET_TIME_SCALE", "SETTIMERA", "SETTIMERB"));
  // The new camera starts where the game camera is: 5 behind the player, 1 up.
  EXPECT_EQ(frame2[1]["args"], json::parse(R"([8192, {"out":0}, {"out":-5}, {"out":1}])"));
  // CREATE_CAM returns the new camera through its second argument, and the position must be set on
  // that camera, not on the game's own.
  EXPECT_EQ(frame2[4]["args"], json::array({frame2[3]["args"][1]["out"], 0, -5, 1}));
  EXPECT_EQ(frame2[7]["args"], json::parse("[true, true]"));
  EXPECT_EQ(frame2[8]["slots"], json::parse(R"(["text"])"));
  EXPECT_EQ(frame2[8]["args"], json::parse(R"(["binocular"])"));
  EXPECT_EQ(frame2[9]["args"], json::parse("[0.1]"));
  EXPECT_EQ(frame2[12]["name"], "DRAW_RECT");
  EXPECT_EQ(frame2[12]["args"], json::parse("[0, 0, 2, 2, 0, 175, 100, 50]"));
  // The next pass did not start in frame 2: it resumed there.
  EXPECT_EQ(std::count(outline.begin(), outline.end(), "GET_PLAYER_ID"), 0);

  const json& end = frame2.back();
  EXPECT_EQ(end["scripted_cams"], true);
  EXPECT_EQ(end["filter"], "binocular");
  EXPECT_EQ(end["time_scale"], 0.1);
  EXPECT_EQ(end["draws"], 2) << "the tint and the first flash";
}

// One F3 press and nothing else: the sequence runs its stages in game time,
// moves the player once, and gives the view back to the game camera.
TEST_F(ScenarioRun, AnF3PressRunsTheWholeSwitchAndHandsTheViewBack) {
  // 400 frames of 100 ms give the sequence 40 seconds of host time to finish. The ground slopes,
  // so its height depends on the destination, and a player placed with the wrong x, y or z would
  // not lie on it.
  Run(R"([run]
frames = 400
frame_ms = 100.0
seed = 3
[player]
position = [40.0, -60.0, 2.0]
[camera]
distance = 5.0
height = 1.0
heading = 0.0
[ground]
height = 2.0
slope = [0.01, -0.02]
[[input]]
key = "F3"
frame = 1
)");
  std::vector<json> trace = Trace();
  // The frames that closed with the scripted camera active. The slow motion and the filter must
  // hold in each of them, so they are checked while collecting.
  std::vector<std::uint64_t> scripted;
  // The native calls grouped by name. Looking up a name that was not called adds an empty list, so
  // the size checks below report 0 instead of throwing.
  std::map<std::string, std::vector<json>> calls;
  for (const json& line : trace) {
    if (line["event"] == "native") {
      calls[line["name"]].push_back(line);
    } else if (line["event"] == "frame" && line["scripted_cams"] == true) {
      scripted.push_back(line["frame"]);
      EXPECT_EQ(line["time_scale"], 0.1) << line["frame"];
      EXPECT_EQ(line["filter"], "binocular") << line["frame"];
    }
  }
  ASSERT_FALSE(scripted.empty());
  EXPECT_EQ(scripted.front(), 2u) << "the start's wait moves the camera calls into frame 2";
  // Frame numbers rise by one only if there is no gap: frames 2 to 10 span 9 numbers and must give
  // 9 entries.
  EXPECT_EQ(scripted.back() - scripted.front() + 1, scripted.size()) << "one unbroken run";
  // The first frame that closed with the game camera back. It has to be below 400, as the last
  // frame of the run is 399.
  const std::uint64_t endFrame = scripted.back() + 1;
  ASSERT_LT(endFrame, 400u) << "still running at the end of the scenario";

  ASSERT_EQ(calls["CREATE_CAM"].size(), 1u);
  ASSERT_EQ(calls["DESTROY_CAM"].size(), 1u);
  ASSERT_EQ(calls["SET_CHAR_COORDINATES"].size(), 1u);
  const json& destroy = calls["DESTROY_CAM"][0];
  EXPECT_EQ(destroy["frame"], endFrame);
  // The camera destroyed is the one that was created.
  EXPECT_EQ(destroy["args"][0], calls["CREATE_CAM"][0]["args"][1]["out"]);
  const std::vector<json> endPass = InFrame(trace, endFrame);
  std::vector<std::string> endOutline = Outline(endPass);
  // The scripted camera is switched off before it is destroyed, and the filter and time scale are
  // reset in the same pass, so no frame closes with only part of the effect undone.
  auto handBack = std::find(endOutline.begin(), endOutline.end(), "ACTIVATE_SCRIPTED_CAMS");
  ASSERT_NE(handBack, endOutline.end());
  EXPECT_THAT(std::vector<std::string>(handBack, handBack + 4),
              ElementsAre("ACTIVATE_SCRIPTED_CAMS", "DESTROY_CAM", "CLEAR_TIMECYCLE_MODIFIER",
                          "SET_TIME_SCALE"));

  // Argument 0 is the character; x, y and z follow.
  const json& move = calls["SET_CHAR_COORDINATES"][0]["args"];
  const double x = move[1], y = move[2], z = move[3];
  // The ground is a plane: at x = 100 and y = 50 it is 2 + 1 - 1 = 2 high. The tolerance allows
  // for float rounding.
  EXPECT_NEAR(z, 2.0 + 0.01 * x - 0.02 * y, 1e-3) << "moved onto the ground at the destination";
  const json& end = endPass.back();
  EXPECT_EQ(end["time_scale"], 1);
  EXPECT_TRUE(end["filter"].is_null());
  EXPECT_EQ(end["player"]["position"], json::array({move[1], move[2], move[3]}));
  // The game camera again: 5 behind the player along -y, 1 above.
  const json& view = end["view"]["position"];
  EXPECT_NEAR(view[0].get<double>(), x, 1e-3);
  EXPECT_NEAR(view[1].get<double>(), y - 5.0, 1e-3);
  EXPECT_NEAR(view[2].get<double>(), z + 1.0, 1e-3);
}

TEST_F(ScenarioRun, TheSummaryCountsNativesByName) {
  sim::RunSummary summary = Run("[run]\nframes = 4\n");
  EXPECT_EQ(summary.frames, 4u);
  // A quiet pass ends in one wait, so there is one pass, and one player lookup, in each of the 4
  // frames.
  EXPECT_EQ(summary.nativesByName.at("GET_PLAYER_ID"), 4u);
  // A native that was not called has no entry at all, not an entry of 0.
  EXPECT_EQ(summary.nativesByName.count("DRAW_RECT"), 0u);
  EXPECT_TRUE(summary.unknownHashes.empty());
  EXPECT_EQ(summary.errors, 0u);
}

// A scenario that uses much of the plug-in in one run. The right mouse button is held from frame 4
// to 15, so the TAB press in frame 6 and the change in frame 10 fall while it is down. The switch
// starts in frame 30, which leaves 310 frames for it to move the player.
constexpr const char* busyScenario = R"([run]
frames = 340
frame_ms = 100.0
seed = 11
[[character]]
position = [0.0, 12.0, 1.0]
[[character]]
position = [-20.0, 30.0, 1.0]
velocity = [1.0, 0.5, 0.0]
[camera]
heading = -20.0
heading_rate = 10.0
[ground]
wave_amplitude = 5.0
[[input]]
key = "F4"
frame = 2
[[input]]
key = "RIGHT_MOUSE"
frame = 4
frames = 12
[[input]]
key = "TAB"
frame = 6
[[input]]
key = "F3"
frame = 30
[[change]]
frame = 10
wanted = 3
in_car = true
)";

TEST_F(ScenarioRun, TheSameScenarioTwiceGivesTheSameTrace) {
  Run(busyScenario);
  // The second run writes to the same path, so the first trace has to be in memory by now.
  std::string first = TraceText();
  Run(busyScenario);
  std::string second = TraceText();
  // Only the first line that differs: a whole trace is megabytes.
  auto [mismatch, _] = std::mismatch(first.begin(), first.end(), second.begin(), second.end());
  // The sizes are compared as well because mismatch stops at the end of the shorter text: a second
  // trace that merely goes on longer has no differing character.
  if (mismatch != first.end() || first.size() != second.size()) {
    std::size_t lineStart = first.rfind('\n', mismatch - first.begin());
    // A difference in the very first line has no newline before it.
    lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
    ADD_FAILURE() << "first run: "
                  << first.substr(lineStart, first.find('\n', lineStart) - lineStart)
                  << "\nsecond run: "
                  << second.substr(lineStart, second.find('\n', lineStart) - lineStart);
  }
  // It did go through the features whose answers could vary.
  EXPECT_NE(first.find("\"name\":\"IS_PLAYER_FREE_AIMING_AT_CHAR\""), std::string::npos);
  // Two runs that did nothing would be equal too. These searches work on the raw text, so they
  // rely on the trace having no spaces around its colons.
  EXPECT_NE(first.find("\"name\":\"SET_CHAR_COORDINATES\""), std::string::npos);
}

// A native the world does not know is an error of that call alone: the calls
// after it in the same frame and the frames after it still run and are recorded.
TEST_F(ScenarioRun, AnUnknownNativeIsAnErrorAndTheRunGoesOn) {
  settings.plugin = UNKNOWN_NATIVE_PLUGIN_PATH;
  sim::RunSummary summary = Run("[run]\nframes = 3\n");
  EXPECT_EQ(summary.frames, 3u);
  // The plug-in makes the unknown call once a frame, so 3 frames give the hash a count of 3. Such
  // calls are counted as errors and stay out of nativesByName.
  EXPECT_THAT(summary.unknownHashes, ElementsAre(Pair(0x0badf00du, 3u)));
  EXPECT_THAT(summary.nativesByName, ElementsAre(Pair("GET_PLAYER_ID", 3u)));
  EXPECT_EQ(summary.errors, 3u);
  std::vector<json> trace = Trace();
  // 3 frames of 4 lines: the unknown call, GET_PLAYER_ID, the wait and the closing line.
  ASSERT_EQ(trace.size(), 12u);
  for (std::uint64_t frame = 0; frame < 3; ++frame) {
    std::vector<json> lines = InFrame(trace, frame);
    ASSERT_EQ(lines.size(), 4u) << "frame " << frame;
    // Without a known native there is nothing to decode the arguments by, so name, args and result
    // are null and the raw slot is what remains.
    EXPECT_EQ(lines[0], json::parse(R"({"frame":)" + std::to_string(frame) +
                                    R"(,"event":"native","name":null,"hash":"0x0badf00d",)"
                                    R"("slots":["0x00000007"],"args":null,"result":null,)"
                                    R"("error":"unknown native"})"));
    EXPECT_EQ(lines[1]["name"], "GET_PLAYER_ID");
    EXPECT_EQ(lines[1]["result"], 0);
    // A good call has no "error" key at all, even right after a failed one.
    EXPECT_FALSE(lines[1].contains("error"));
    EXPECT_EQ(lines[2]["event"], "wait");
    EXPECT_EQ(lines[3]["event"], "frame");
  }
}

// Every line of the trace file after the header, as written.
std::vector<std::string> TraceBody(const std::filesystem::path& path) {
  // The reader takes plain and compressed traces alike, so both kinds can be compared through this
  // function.
  sim::TraceReader reader(path);
  std::vector<std::string> lines;
  // The first line is the header, which differs between a full and a windowed run, so it is read
  // and dropped.
  reader.Next();
  while (auto line = reader.Next()) {
    lines.emplace_back(line->text);
  }
  return lines;
}

TEST_F(ScenarioRun, AWindowsTraceIsTheFullTracesLinesOfItsFramesAndCountsTheWholeRun) {
  sim::RunSummary full = Run(busyScenario);
  std::vector<std::string> fullLines = TraceBody(dir / "trace.jsonl");
  settings.window = sim::FrameWindow{2, 31};
  sim::RunSummary windowed = Run(busyScenario);
  std::vector<std::string> expected;
  for (const std::string& line : fullLines) {
    // Both ends of a window belong to it: 2 to 31 is 30 frames.
    if (sim::FrameWindow{2, 31}.Contains(json::parse(line)["frame"].get<std::uint64_t>())) {
      expected.push_back(line);
    }
  }
  // Frame 2 has the switch start's camera calls, frame 30 F3: the window holds both.
  ASSERT_GT(expected.size(), 100u);
  EXPECT_EQ(TraceBody(dir / "trace.jsonl"), expected);
  EXPECT_EQ(json::parse(HeaderLine())["window"], json::parse(R"({"from":2,"to":31})"));
  EXPECT_EQ(json::parse(HeaderLine())["frames"], 340);
  // The window limits what is written, not what is run or counted, so the summaries must agree.
  EXPECT_EQ(windowed.frames, full.frames);
  EXPECT_EQ(windowed.nativesByName, full.nativesByName);
  EXPECT_EQ(windowed.window.from, 2u);
  EXPECT_EQ(windowed.window.to, 31u);
  // Without a window the summary gives the whole run, whose last frame is 340 - 1 = 339.
  EXPECT_EQ(full.window.to, 339u);
}

TEST_F(ScenarioRun, ACompressedTraceHoldsTheSameLines) {
  Run(busyScenario);
  std::vector<std::string> plain = TraceBody(dir / "trace.jsonl");
  settings.compress = true;
  Run(busyScenario);
  // Compression changes the file's name as well, so this cannot be the plain trace of the first
  // run.
  EXPECT_EQ(TraceBody(dir / "trace.jsonl.zst"), plain);
  EXPECT_TRUE(sim::TraceReader(dir / "trace.jsonl.zst").Compressed());
}

TEST_F(ScenarioRun, AWindowOutsideTheRunWritesNothing) {
  // The run has 3 frames, 0 to 2. The window 5 to 2 breaks both rules and gets the message about
  // the last frame, so that check comes first.
  struct {
    sim::FrameWindow window;
    std::string error;
  } cases[] = {
      {{2, 1}, "frame window 2 to 1 ends before it starts"},
      {{5, 2}, "frame window 5 to 2 goes past the run's last frame, 2"},
      {{0, 3}, "frame window 0 to 3 goes past the run's last frame, 2"},
      {{3, 3}, "frame window 3 to 3 goes past the run's last frame, 2"},
  };
  for (const auto& test : cases) {
    settings.window = test.window;
    try {
      Run("[run]\nframes = 3\n");
      ADD_FAILURE() << test.error << ": no error";
    } catch (const std::runtime_error& error) {
      EXPECT_EQ(std::string(error.what()), test.error);
    }
    // The window has to be checked before the output folder is created, or a refused run would
    // leave an empty folder behind.
    EXPECT_FALSE(std::filesystem::exists(dir)) << test.error;
  }
}

TEST_F(ScenarioRun, APluginThatCannotBeLoadedWritesNothing) {
  // The plug-in has to be loaded before the trace is opened, so that a failed load leaves no trace
  // file.
  settings.plugin = dir / "missing.so";
  EXPECT_THROW(Run("[run]\nframes = 1\n"), std::runtime_error);
  EXPECT_FALSE(std::filesystem::exists(dir / "trace.jsonl"));
}

}  // namespace
