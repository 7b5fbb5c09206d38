// A run's trace replayed against the plug-in: every request matched and the
// trace written again, the first differing request named, recordings cut short
// replayed to their last whole frame, and recordings no replay can use refused
// with the line at fault and nothing written.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "sim/replay/ReplayRun.h"
#include "sim/run/ScenarioRun.h"
#include "sim/world/ScenarioFile.h"
#include "tests/support/TestFolder.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The overlay on, aiming at a character, a change of health: out-arguments,
// bool results, texts and keys in every few frames.
constexpr std::string_view scenarioText = R"(
[run]
frames = 90

[[character]]
position = [0.0, 12.0, 1.0]

[[input]]
key = "F4"
frame = 5

[[input]]
key = "RIGHT_MOUSE"
frame = 20
frames = 20

[[change]]
frame = 60
health = 120
)";

// Gives the lines without their newlines, so a last line that was not ended looks like one that
// was. A file that cannot be opened gives no lines.
Lines ReadLines(const fs::path& path) {
  Lines lines;
  std::ifstream in(path, std::ios::binary);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

void WriteLines(const fs::path& path, const Lines& lines, bool lastLineEnded = true) {
  std::ofstream out(path, std::ios::binary);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Without lastLineEnded the file stops right after the last line's text, as when writing broke
    // off within a line.
    out << lines[i] << (i + 1 < lines.size() || lastLineEnded ? "\n" : "");
  }
}

// The index of the first line holding `text`, from `from` on.
std::size_t LineWith(const Lines& lines, const std::string& text, std::size_t from = 1) {
  // The default start of 1 passes over the header at index 0. The index counts from 0, while line
  // numbers in results and errors count from 1, hence the many + 1 in the tests.
  for (std::size_t i = from; i < lines.size(); ++i) {
    if (lines[i].find(text) != std::string::npos) {
      return i;
    }
  }
  // A text that is no longer in the trace ends the test here, before some other line is edited.
  throw std::logic_error("no line holds " + text);
}

// Changes the first occurrence only, and throws if there is none: an edit that did nothing would
// leave a sound recording and a test that misleads.
void Replace(std::string& line, const std::string& from, const std::string& to) {
  std::size_t at = line.find(from);
  if (at == std::string::npos) {
    throw std::logic_error(line + " holds no " + from);
  }
  line.replace(at, from.size(), to);
}

// Records a new run before each test, with the same plug-in that the replay then loads, so the
// expected lines are never out of date. Tests edit a copy of these lines and replay it.
class ReplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sim::Scenario scenario = sim::ParseScenario(scenarioText, "replay.toml");
    sim::RunSettings run{.plugin = HALVENOR_PLUGIN_PATH,
                         .outDir = folder.path() / "run",
                         .frames = scenario.frames,
                         .pictures = false};
    sim::RunScenario(scenario, run, [](std::uint64_t) {});
    recorded = ReadLines(folder.path() / "run" / "trace.jsonl");
  }

  // Writes the lines to the recording's file and replays them with output to out. What the replay
  // throws passes through to the caller, which the refusal tests rely on.
  sim::ReplayResult ReplayLines(const Lines& lines, bool lastLineEnded = true) {
    WriteLines(recording, lines, lastLineEnded);
    sim::ReplaySettings settings{recording, HALVENOR_PLUGIN_PATH, out};
    return sim::ReplayRecording(settings, [](std::uint64_t, std::uint64_t) {});
  }

  // Declared before the two paths because they are built from it, and members are initialised in
  // order of declaration.
  halvenor_test::TestFolder folder{"halvenor-replay"};
  fs::path recording = folder.path() / "recording.jsonl";
  fs::path out = folder.path() / "replayed";
  Lines recorded;
};

TEST_F(ReplayTest, ARunsTraceReplaysWholeAndIsWrittenAgainByteForByte) {
  sim::ReplayResult result = ReplayLines(recorded);
  EXPECT_FALSE(result.divergence);
  EXPECT_FALSE(result.cut);
  EXPECT_EQ(result.frames, 90u);
  EXPECT_EQ(ReadLines(out / "trace.jsonl"), recorded);
}

TEST_F(ReplayTest, AReplayWithoutOutputWritesNothing) {
  WriteLines(recording, recorded);
  // The output folder is left out of the settings, which is what keeps the replay from writing.
  sim::ReplaySettings settings{recording, HALVENOR_PLUGIN_PATH};
  sim::ReplayResult result = sim::ReplayRecording(settings, [](std::uint64_t, std::uint64_t) {});
  EXPECT_FALSE(result.divergence);
  EXPECT_TRUE(result.trace.empty());
  EXPECT_FALSE(fs::exists(out));
}

// The host's answers come from the recording, not from a world: a health the
// recording answers otherwise changes what the plug-in draws next.
TEST_F(ReplayTest, TheRecordedAnswersAreGiven) {
  Lines lines = recorded;
  std::size_t health = LineWith(lines, "GET_CHAR_HEALTH");
  // Only the answer is edited, not the request, so this line itself still matches and the
  // difference has to show later.
  Replace(lines[health], "{\"out\":200}", "{\"out\":50}");
  sim::ReplayResult result = ReplayLines(lines);
  ASSERT_TRUE(result.divergence);
  const sim::Divergence& divergence = *result.divergence;
  EXPECT_EQ(divergence.side, sim::Side::Request);
  EXPECT_EQ(divergence.a.event.value("name", ""), "DRAW_RECT");
  // The edited line has number health + 1, and the differing draw must come after it.
  EXPECT_GT(divergence.a.line, health + 1);
  // Everything before the difference matched line for line, so both sides stand at the same line
  // number.
  EXPECT_EQ(divergence.a.line, divergence.b.line);
  EXPECT_EQ(divergence.path.substr(0, 4), "args");
}

// An edit of one recorded line. The first line holding lineWith is looked up, and edit gets all
// the lines and the index of that one.
struct DivergenceCase {
  std::string name;
  std::string lineWith;
  std::function<void(Lines&, std::size_t)> edit;
  std::string path;  // of the differing field, "" where the recording ends
};
void PrintTo(const DivergenceCase& c, std::ostream* out) {
  *out << c.name;
}

class ReplayDivergence : public ReplayTest, public ::testing::WithParamInterface<DivergenceCase> {};

// The replay stops at the request: its trace ends with it, and the frames
// before it count as replayed.
TEST_P(ReplayDivergence, StopsAtTheFirstDifferingRequest) {
  Lines lines = recorded;
  std::size_t at = LineWith(lines, GetParam().lineWith);
  GetParam().edit(lines, at);
  sim::ReplayResult result = ReplayLines(lines);
  ASSERT_TRUE(result.divergence);
  const sim::Divergence& divergence = *result.divergence;
  EXPECT_EQ(divergence.side, sim::Side::Request);
  EXPECT_EQ(divergence.path, GetParam().path);
  // The replay's side is at the edited line itself, even where the edit removed that line and the
  // next one moved up into its place.
  EXPECT_EQ(divergence.b.line, at + 1);
  Lines written = ReadLines(out / "trace.jsonl");
  // The trace holds the at lines before the request and then the request itself, as the plug-in
  // made it.
  ASSERT_EQ(written.size(), at + 1);
  EXPECT_EQ(written.back(), divergence.b.text);
  // Frames count from 0, so a difference in frame 5 means that the five frames 0 to 4 were
  // replayed.
  EXPECT_EQ(result.frames, *divergence.b.frame);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Edits, ReplayDivergence, ::testing::Values(
    DivergenceCase{"AnotherHash", "DRAW_SPRITE", [](Lines& l, std::size_t i) {
      // The name is left as it was, so the hash is the only field that can differ.
      Replace(l[i], "\"hash\":\"0x1fec16b0\"", "\"hash\":\"0x1fec16b1\""); }, "hash"},
    DivergenceCase{"AnotherArgument", "IS_AREA_OCCUPIED", [](Lines& l, std::size_t i) {
      // Puts a 7 before the recorded arguments, which moves them all up by one; the first is
      // already different.
      Replace(l[i], "\"args\":[", "\"args\":[7,"); }, "args[0]"},
    DivergenceCase{"AnotherKey", "\"event\":\"key\",\"code\":9", [](Lines& l, std::size_t i) {
      Replace(l[i], "\"code\":9", "\"code\":2"); }, "code"},
    DivergenceCase{"ARequestMissing", "GET_GAME_CAM", [](Lines& l, std::size_t i) {
      // The plug-in's request now meets the line that followed it, a native of another name.
      l.erase(l.begin() + static_cast<std::ptrdiff_t>(i)); }, "name"},
    DivergenceCase{"AFrameLonger", "\"event\":\"wait\"", [](Lines& l, std::size_t i) {
      // Repeats the line before the wait, so the recording asks for one more request where the
      // plug-in already waits.
      l.insert(l.begin() + static_cast<std::ptrdiff_t>(i), l[i - 1]); }, "event"}));
// clang-format on

// A frame whose thread body returned in the recording, without a wait: the
// plug-in that waits there asks for more than the recording has.
TEST_F(ReplayTest, APlugInAskingPastTheRecordingsEndIsStoppedThere) {
  Lines lines = recorded;
  // Frame 89 is the last of the 90. Its world state line stays, so the recording still ends with a
  // line of that frame.
  std::size_t lastWait = LineWith(lines, "{\"frame\":89,\"event\":\"wait\"");
  lines.erase(lines.begin() + static_cast<std::ptrdiff_t>(lastWait));
  sim::ReplayResult result = ReplayLines(lines);
  ASSERT_TRUE(result.divergence);
  EXPECT_TRUE(result.divergence->a.ended);
  // The recording's side has no line to show, so it gives the number of its last one.
  EXPECT_EQ(result.divergence->a.line, lines.size());
  EXPECT_EQ(result.divergence->b.event.value("event", ""), "wait");
  EXPECT_EQ(result.divergence->b.frame, 89u);
  // Frames 0 to 88 count; frame 89 had begun but never reached its wait.
  EXPECT_EQ(result.frames, 89u);
}

struct CutCase {
  std::string name;
  // The lines kept, counting from the end of the first `frames` whole frames.
  std::function<Lines(const Lines&, std::size_t)> cut;
  // False only where the cut falls inside a line, which then has no newline either.
  bool lastLineEnded;
};
void PrintTo(const CutCase& c, std::ostream* out) {
  *out << c.name;
}

class ReplayCut : public ReplayTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(ReplayCut, ReplaysToTheLastWholeFrameAndSaysWhere) {
  // The world state line closes a frame, so the index after it is also the number of lines up to
  // the end of frame 40.
  std::size_t afterFrame40 = LineWith(recorded, "{\"frame\":40,\"event\":\"frame\"") + 1;
  Lines lines = GetParam().cut(recorded, afterFrame40);
  sim::ReplayResult result = ReplayLines(lines, GetParam().lastLineEnded);
  EXPECT_FALSE(result.divergence);
  EXPECT_EQ(result.frames, 41u);
  ASSERT_TRUE(result.cut);
  // The cut is reported at the last line present, whole or not.
  EXPECT_EQ(result.cut->line, lines.size());
  Lines written = ReadLines(out / "trace.jsonl");
  // The lines kept from frame 41 are not written, since a frame that did not end is dropped as a
  // whole.
  EXPECT_EQ(written, Lines(recorded.begin(), recorded.begin() + afterFrame40));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cuts, ReplayCut, ::testing::Values(
    CutCase{"InItsLastLine", [](const Lines& l, std::size_t whole) {
      // Keeps three lines of frame 41 and halves the last, which is no longer a whole event.
      Lines kept(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(whole) + 3);
      kept.back().resize(kept.back().size() / 2);
      return kept; }, false},
    CutCase{"AfterAWholeLine", [](const Lines& l, std::size_t whole) {
      // Here each line is whole, but frame 41 lacks its end, so it is dropped just the same.
      return Lines(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(whole) + 3); }, true},
    CutCase{"WhereAWholeFrameEnds", [](const Lines& l, std::size_t whole) {
      // Nothing is left over to drop, yet a recording that stops here still counts as cut.
      return Lines(l.begin(), l.begin() + static_cast<std::ptrdiff_t>(whole)); }, true}));
// clang-format on

struct UnusableCase {
  std::string name;
  std::function<std::size_t(Lines&)> edit;  // the line at fault, counting from 1
  std::string reason;
};
void PrintTo(const UnusableCase& c, std::ostream* out) {
  *out << c.name;
}

class ReplayRefusal : public ReplayTest, public ::testing::WithParamInterface<UnusableCase> {};

// The message has to begin with the file and the line, as in "recording.jsonl:1: ", and then give
// the reason.
TEST_P(ReplayRefusal, NamesTheLineAtFaultAndWritesNothing) {
  Lines lines = recorded;
  std::size_t line = GetParam().edit(lines);
  try {
    ReplayLines(lines);
    FAIL() << "the recording was replayed";
  } catch (const std::runtime_error& error) {
    std::string expected = recording.string() + ":" + std::to_string(line) + ": ";
    EXPECT_EQ(std::string(error.what()).substr(0, expected.size()), expected) << error.what();
    EXPECT_NE(std::string(error.what()).find(GetParam().reason), std::string::npos) << error.what();
  }
  // Several faults lie at frame 30 or later, behind many good frames, so the recording must be
  // checked through before the output folder is made.
  EXPECT_FALSE(fs::exists(out));
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Recordings, ReplayRefusal, ::testing::Values(
    UnusableCase{"ANewerMinorVersion", [](Lines& l) {
      // A minor version of 1.1 is accepted, as ARecordingWithoutWorldStateReplays shows; 1.2 is
      // the first refused.
      Replace(l[0], "\"version\":\"1.0\"", "\"version\":\"1.2\""); return 1; }, "newer"},
    UnusableCase{"ANewerMajorVersion", [](Lines& l) {
      Replace(l[0], "\"version\":\"1.0\"", "\"version\":\"2.0\""); return 1; }, "newer"},
    UnusableCase{"AWindowedTrace", [](Lines& l) {
      // The window covers all 90 frames, 0 to 89, and is refused all the same: its presence
      // decides, not its extent. The first closing brace is taken for the header's end, which
      // holds while the header has no nested object.
      Replace(l[0], "}", ",\"window\":{\"from\":0,\"to\":89}}"); return 1; }, "windowed"},
    UnusableCase{"AMalformedLine", [](Lines& l) {
      std::size_t at = LineWith(l, "{\"frame\":30,");
      // Half a line is forgiven only at the end of a recording, as ReplayCut has it; with lines
      // after it, it is an error.
      l[at].resize(l[at].size() / 2);
      return at + 1; }, "not a trace event"},
    UnusableCase{"AByteAfterALineInTheWritersForm", [](Lines& l) {
      // The inner search finds the start of frame 30 and the outer one goes on from there, so the
      // fault lies well inside the recording.
      std::size_t at = LineWith(l, "GET_CHAR_HEALTH", LineWith(l, "{\"frame\":30,"));
      l[at] += "}";
      return at + 1; }, "not a trace event: a byte after"},
    UnusableCase{"AStateLineNestedTooDeep", [](Lines& l) {
      std::size_t at = LineWith(l, "\"event\":\"frame\"", LineWith(l, "{\"frame\":30,"));
      // The brackets balance, so the line is well-formed JSON and only its depth of 20 arrays can
      // be the reason.
      Replace(l[at], "\"filter\":null", "\"filter\":" + std::string(20, '[') + std::string(20, ']'));
      return at + 1; }, "not a trace event"},
    UnusableCase{"AMissingResult", [](Lines& l) {
      std::size_t at = LineWith(l, "GET_PLAYER_ID", LineWith(l, "{\"frame\":30,"));
      // Drops everything from the result on and closes the object again, so the line still parses
      // and only the answer is gone.
      l[at] = l[at].substr(0, l[at].find(",\"result\"")) + "}";
      return at + 1; }, "the answer is missing"},
    UnusableCase{"AMissingOutValue", [](Lines& l) {
      std::size_t at = LineWith(l, "GET_CHAR_ARMOUR");
      std::size_t out = l[at].find("{\"out\":");
      // Empties the braces but keeps them: {"out":50} becomes {}, an out-argument in its place
      // without a value.
      l[at].erase(out + 1, l[at].find('}', out) - out - 1);
      return at + 1; }, "the answer is missing"},
    UnusableCase{"AMissingKeyState", [](Lines& l) {
      std::size_t at = LineWith(l, "\"event\":\"key\"");
      l[at] = l[at].substr(0, l[at].find(",\"down\"")) + "}";
      return at + 1; }, "the answer is missing"},
    UnusableCase{"FramesOutOfOrder", [](Lines& l) {
      std::size_t at = LineWith(l, "{\"frame\":31,");
      // Only the first line of frame 31 is renumbered; coming after frame 30, its 29 goes
      // backwards.
      Replace(l[at], "{\"frame\":31,", "{\"frame\":29,");
      return at + 1; }, "frames out of order"}));
// clang-format on

// A recording made in the game: a header of the recorder, no world state,
// frames that end with the plug-in's wait.
Lines AsRecording(const Lines& trace) {
  // Starts from the recorder's header and copies the trace from index 1, so the run's own header
  // is not carried over.
  Lines lines{R"({"event":"header","format":"halvenor-trace","version":"1.1","recorder":"1.0.0"})"};
  for (std::size_t i = 1; i < trace.size(); ++i) {
    if (trace[i].find("\"event\":\"frame\"") == std::string::npos) {
      lines.push_back(trace[i]);
    }
  }
  return lines;
}

TEST_F(ReplayTest, ARecordingWithoutWorldStateReplays) {
  Lines lines = AsRecording(recorded);
  sim::ReplayResult result = ReplayLines(lines);
  EXPECT_FALSE(result.divergence);
  EXPECT_FALSE(result.cut);
  EXPECT_EQ(result.frames, 90u);
  // The header is part of the comparison, so the replay must write the recorder's header and not
  // one of its own.
  EXPECT_EQ(ReadLines(out / "trace.jsonl"), lines);
}

// A missing file gives an empty string, like an empty one; callers have to rule that out before
// comparing two files.
std::string FileBytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Without other characters, which the trace does not hold, a picture drawn
// from the recording's lines is the run's own: the draws, their textures and
// the world's state all come back from the trace. The overlay on, the reticle
// up, then the ability's filter.
TEST(ReplayPictures, AreTheRunsOwnWhereTheRecordingHoldsTheWorldsState) {
  constexpr std::string_view pictured = R"(
[run]
frames = 70

[[input]]
key = "F4"
frame = 5

[[input]]
key = "RIGHT_MOUSE"
frame = 20
frames = 20

[[input]]
key = "TAB"
frame = 50
)";
  halvenor_test::TestFolder folder{"halvenor-replay-pictures"};
  sim::Scenario scenario = sim::ParseScenario(pictured, "pictured.toml");
  // One frame for each stage: 4 before the overlay's key at 5, 10 with the overlay on, 30 while
  // the right button is held (20 to 39), 65 after TAB at 50.
  const char* frames = "4,10,30,65";
  sim::RunSettings run{.plugin = HALVENOR_PLUGIN_PATH,
                       .outDir = folder.path() / "run",
                       .frames = scenario.frames,
                       .pictureFrames = sim::PictureSet::Parse(frames)};
  sim::RunScenario(scenario, run, [](std::uint64_t) {});
  sim::ReplaySettings replay{folder.path() / "run" / "trace.jsonl", HALVENOR_PLUGIN_PATH,
                             folder.path() / "replayed"};
  // Both sides must draw the same frames, or the files compared below would not exist.
  replay.pictures = sim::PictureSet::Parse(frames);
  sim::ReplayResult result = sim::ReplayRecording(replay, [](std::uint64_t, std::uint64_t) {});
  ASSERT_FALSE(result.divergence);
  EXPECT_EQ(result.framePictures, 4u);
  for (const char* name : {"00004.png", "00010.png", "00030.png", "00065.png"}) {
    std::string ran = FileBytes(folder.path() / "run" / "frames" / name);
    // Without this, two missing pictures would compare equal and the test would pass.
    ASSERT_FALSE(ran.empty()) << name;
    // Compared inside EXPECT_TRUE so that a failure names the picture and does not print its
    // bytes.
    EXPECT_TRUE(ran == FileBytes(folder.path() / "replayed" / "frames" / name)) << name;
  }
  EXPECT_TRUE(fs::exists(folder.path() / "replayed" / "sheet.png"));
}

TEST_F(ReplayTest, ARecordingWithoutWorldStateHasNoPictures) {
  Lines lines = AsRecording(recorded);
  WriteLines(recording, lines);
  sim::ReplaySettings settings{recording, HALVENOR_PLUGIN_PATH, out};
  // Pictures are asked for, but without world state there is nothing to draw them from. That is no
  // error: the replay runs to its end and still writes the trace.
  settings.pictures = sim::PictureSet::EveryKth(30);
  sim::ReplayResult result = sim::ReplayRecording(settings, [](std::uint64_t, std::uint64_t) {});
  EXPECT_FALSE(result.divergence);
  EXPECT_EQ(result.framePictures, 0u);
  EXPECT_FALSE(fs::exists(out / "frames"));
  EXPECT_TRUE(fs::exists(out / "trace.jsonl"));
}

}  // namespace
