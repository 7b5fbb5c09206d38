// The viewer's index of a trace: every frame's lines served back exactly, the
// next and previous call of a native found from the index alone, and a trace
// that is not one refused with its file, line and reason.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "sim/run/ReplayKit.h"
#include "sim/trace/TraceFile.h"
#include "sim/trace/TraceHeader.h"
#include "sim/trace/TraceLineCheck.h"
#include "sim/view/EventHead.h"
#include "sim/view/ViewedRun.h"
#include "tests/support/SparseTrace.h"
#include "tests/support/TestFolder.h"

namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

std::string Native(std::uint64_t frame, const std::string& name) {
  return "{\"frame\":" + std::to_string(frame) + ",\"event\":\"native\",\"name\":\"" + name +
         "\",\"hash\":\"0x00000000\",\"slots\":[],\"args\":[],\"result\":null}";
}

std::string Frame(std::uint64_t frame) {
  return "{\"frame\":" + std::to_string(frame) +
         ",\"event\":\"frame\",\"time_scale\":1,\"filter\":null,\"scripted_cams\":false,"
         "\"view\":{\"position\":[0,0,2],\"rotation\":[0,0,0]},\"player\":{\"position\":[0,0,0],"
         "\"health\":200,\"armour\":0},\"hud_hidden\":false,\"draws\":0,\"timer_a\":0,\"timer_b\":"
         "0}";
}

std::string Key(std::uint64_t frame, int code, bool down) {
  return "{\"frame\":" + std::to_string(frame) +
         ",\"event\":\"key\",\"code\":" + std::to_string(code) +
         ",\"down\":" + (down ? "true" : "false") + "}";
}

const std::string header = sim::TraceHeaderLine(sim::CurrentTraceHeader(3, 33.333, std::nullopt));

class TraceIndex : public ::testing::Test {
 protected:
  halvenor_test::TestFolder folder{"halvenor-view-index"};
  std::filesystem::path run = folder.path() / "run";

  void SetUp() override {
    std::filesystem::create_directories(run);
    std::ofstream(folder.path() / "scenario.toml") << "[run]\nframes = 3\n";
    std::ofstream(folder.path() / "plugin.so") << "\x7f"
                                                  "ELF, not loaded by these tests";
    sim::KeepReplayKit(run, {folder.path() / "scenario.toml", folder.path() / "plugin.so", 3});
  }

  // The header, then the lines.
  void WriteTrace(const std::vector<std::string>& lines, const std::string& end = "\n") {
    std::ofstream out(run / "trace.jsonl", std::ios::binary);
    out << header;
    for (const std::string& line : lines) {
      out << "\n" << line;
    }
    out << end;
  }

  // As a run writes it with --compress: zstd frames that each start at a trace frame.
  void WriteCompressedTrace(const std::vector<std::vector<std::string>>& frames) {
    sim::TraceFile trace(run / "trace.jsonl.zst", true);
    trace.WriteLine(header);
    for (const std::vector<std::string>& frame : frames) {
      for (const std::string& line : frame) {
        trace.WriteLine(line);
      }
      trace.EndOfTraceFrame();
    }
    trace.Commit();
  }

  std::string Refusal() {
    try {
      sim::view::OpenRun(run);
    } catch (const std::runtime_error& error) {
      return error.what();
    }
    return "(opened)";
  }
};

TEST_F(TraceIndex, ServesEveryFrameAsTheTraceHoldsIt) {
  const std::vector<std::string> lines{
      Native(0, "GET_PLAYER_ID"), Key(0, 115, false),  Frame(0), Frame(1),
      Native(2, "CREATE_CAM"),    Native(2, "TIMERA"), Frame(2)};
  for (const std::string end : {"\n", ""}) {
    WriteTrace(lines, end);
    sim::view::ViewedRun viewed = sim::view::OpenRun(run);
    EXPECT_EQ(viewed.index.FirstFrame(), 0u);
    EXPECT_EQ(viewed.index.LastFrame(), 2u);
    EXPECT_THAT(sim::view::FrameLines(viewed, 0), ElementsAre(lines[0], lines[1], lines[2]));
    EXPECT_THAT(sim::view::FrameLines(viewed, 1), ElementsAre(lines[3]));
    EXPECT_THAT(sim::view::FrameLines(viewed, 2), ElementsAre(lines[4], lines[5], lines[6]))
        << "the last frame, with the trace ending " << (end.empty() ? "without" : "with")
        << " a line end";
    EXPECT_EQ(viewed.index.Span(2).firstLine, 6u) << "after the header and frames 0 and 1";
  }
}

// A trace of frames 5 to 7 alone, as a window of a run writes it.
TEST_F(TraceIndex, AWindowStartsAtItsFirstFrame) {
  WriteTrace({Frame(5), Native(6, "TIMERA"), Frame(6), Frame(7)});
  sim::view::ViewedRun viewed = sim::view::OpenRun(run);
  EXPECT_EQ(viewed.index.FirstFrame(), 5u);
  EXPECT_EQ(viewed.index.LastFrame(), 7u);
  EXPECT_FALSE(viewed.index.Holds(4));
  EXPECT_FALSE(viewed.index.Holds(8));
  EXPECT_THAT(sim::view::FrameLines(viewed, 6), ElementsAre(Native(6, "TIMERA"), Frame(6)));
  EXPECT_EQ(viewed.series.Samples().size(), 3u);
}

TEST_F(TraceIndex, FindsTheNearestCallOfANativeEitherWay) {
  WriteTrace({Native(0, "TIMERA"), Frame(0), Frame(1), Native(2, "CREATE_CAM"), Frame(2),
              Native(3, "TIMERA"), Native(3, "CREATE_CAM"), Frame(3), Frame(4)});
  sim::view::ViewedRun viewed = sim::view::OpenRun(run);
  using sim::view::Direction;
  struct Case {
    const char* native;
    std::uint64_t from;
    Direction direction;
    std::optional<std::uint64_t> found;
  };
  const Case cases[] = {
      {"TIMERA", 0, Direction::Next, 3},
      {"TIMERA", 3, Direction::Next, std::nullopt},
      {"TIMERA", 3, Direction::Previous, 0},
      {"TIMERA", 0, Direction::Previous, std::nullopt},
      {"CREATE_CAM", 1, Direction::Next, 2},
      {"CREATE_CAM", 4, Direction::Previous, 3},
      {"GET_GAME_CAM", 0, Direction::Next, std::nullopt},
      {"create_cam", 1, Direction::Next, 2},
      {"Timera", 3, Direction::Previous, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(viewed.index.FindCall(c.native, c.from, c.direction), c.found)
        << c.native << " from " << c.from;
  }
  // Native names are told in any case, as the game's hash takes them.
  EXPECT_TRUE(sim::view::FrameIndex::KnowsNative("DRAW_RECT"));
  EXPECT_TRUE(sim::view::FrameIndex::KnowsNative("draw_rect"));
  EXPECT_FALSE(sim::view::FrameIndex::KnowsNative("draw_rectangle"));
  EXPECT_FALSE(sim::view::FrameIndex::KnowsNative(""));
}

// Lines the writer never lays out so are read in full, with the same head.
TEST(EventHead, LinesLaidOutOtherwiseReadTheSame) {
  struct Case {
    std::string line;
    sim::view::EventKind kind;
    std::uint64_t frame;
    std::string native;
  };
  const Case cases[] = {
      {Native(12, "DRAW_RECT"), sim::view::EventKind::Native, 12, "DRAW_RECT"},
      {R"({"event":"native","frame":12,"name":"DRAW_RECT"})", sim::view::EventKind::Native, 12,
       "DRAW_RECT"},
      {R"({ "frame": 12, "event": "native", "name": "DRAW_RECT" })", sim::view::EventKind::Native,
       12, "DRAW_RECT"},
      {R"({"frame":3,"event":"native","name":null,"hash":"0x0badf00d"})",
       sim::view::EventKind::Native, 3, ""},
      {R"({"frame":3,"event":"native","name":"A\u0042"})", sim::view::EventKind::Native, 3, "AB"},
      {Key(7, 9, true), sim::view::EventKind::Key, 7, ""},
      {R"({"frame":4,"event":"wait","ms":0})", sim::view::EventKind::Wait, 4, ""},
      {Frame(4), sim::view::EventKind::Frame, 4, ""},
      {header, sim::view::EventKind::Header, 0, ""},
  };
  for (const Case& c : cases) {
    sim::view::EventHead head = sim::view::ReadEventHead(c.line, sim::CheckTraceLine(c.line));
    EXPECT_EQ(head.kind, c.kind) << c.line;
    EXPECT_EQ(head.frame, c.frame) << c.line;
    EXPECT_EQ(head.native, c.native) << c.line;
  }
}

TEST_F(TraceIndex, RefusesWhatIsNoTraceNamingFileLineAndReason) {
  const std::string trace = (run / "trace.jsonl").string();
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::string refusal;
  };
  const std::vector<Case> cases{
      {"a frame left out", {Frame(0), Frame(2)}, trace + ":3: frame 2 after frame 0"},
      {"frames backwards", {Frame(3), Frame(2)}, trace + ":3: frame 2 after frame 3"},
      {"not JSON", {Frame(0), "{\"frame\":1,\"event\":\"frame\""}, trace + ":3: not a trace event"},
      {"an empty line", {Frame(0), "", Frame(1)}, trace + ":3: not a trace event"},
      {"no frame number", {R"({"event":"frame","frame":"1"})"}, trace + ":2: not a trace event"},
      {"a negative frame", {R"({"frame":-1,"event":"frame"})"}, trace + ":2: not a trace event"},
      {"a header later on", {Frame(0), header}, trace + ":3: a header after the first line"},
      {"no frame at all", {}, trace + ":1: the trace is cut: it ends after its header"},
      {"a rectangle without its place",
       {Native(0, "DRAW_RECT")},
       trace + ":2: DRAW_RECT without its eight arguments"},
  };
  for (const Case& c : cases) {
    WriteTrace(c.lines);
    EXPECT_THAT(Refusal(), HasSubstr(c.refusal)) << c.name;
  }
}

TEST_F(TraceIndex, RefusesAFolderWithoutTraceOrWithADamagedKit) {
  EXPECT_THAT(Refusal(), HasSubstr((run / "trace.jsonl").string() + ": missing"));
  std::filesystem::create_directory(run / "trace.jsonl");
  EXPECT_THAT(Refusal(), HasSubstr((run / "trace.jsonl").string() + ": missing"));
  std::filesystem::remove(run / "trace.jsonl");
  WriteTrace({Frame(0)});
  std::filesystem::remove(run / "replay" / "plugin.so");
  EXPECT_THAT(Refusal(), HasSubstr("plugin.so: missing"));
  std::filesystem::remove(run / "replay" / "run.json");
  EXPECT_THAT(Refusal(), HasSubstr("run.json: cannot read the run's settings"));
  std::filesystem::remove_all(run);
  EXPECT_THAT(Refusal(), HasSubstr(run.string() + ": no such run folder"));
}

// The replays run the kept plug-in in this simulator: a kit of a Windows
// runner's run, or of no plug-in at all, is refused before anything is shown.
TEST_F(TraceIndex, RefusesAKitOfAPlugInItCannotReplay) {
  WriteTrace({Frame(0)});
  struct Case {
    const char* start;
    const char* refusal;
  };
  const Case cases[] = {
      {"MZ\x90\x00PE DLL", ": a Windows DLL, kept by a run of the Windows runner"},
      {"#!/bin/sh", ": not a Linux shared object"},
      {"", ": not a Linux shared object"},
  };
  for (const Case& c : cases) {
    // Kept as the run kept it, so that only what it is can be refused.
    std::ofstream(folder.path() / "plugin.so", std::ios::binary) << std::string_view(c.start);
    sim::KeepReplayKit(run, {folder.path() / "scenario.toml", folder.path() / "plugin.so", 3});
    EXPECT_THAT(Refusal(), HasSubstr((run / "replay" / "plugin.so").string() + c.refusal))
        << c.start;
  }
}

TEST_F(TraceIndex, RefusesATraceWithoutItsHeader) {
  std::ofstream(run / "trace.jsonl") << Frame(0) << "\n";
  EXPECT_THAT(Refusal(), HasSubstr((run / "trace.jsonl").string() + ":1: no trace header"));
}

TEST_F(TraceIndex, RefusesAKitOfAnotherRun) {
  WriteTrace({Frame(0)});
  sim::KeepReplayKit(run, {folder.path() / "scenario.toml", folder.path() / "plugin.so", 2400});
  EXPECT_THAT(Refusal(), HasSubstr((run / "trace.jsonl").string() +
                                   ": a run of 3 frames, but its replay kit is of a run of 2400"));
}

// Frames of a compressed trace are read from the zstd frame that holds them:
// enough lines for several zstd frames, each frame's lines still exactly its own.
TEST_F(TraceIndex, ServesTheFramesOfACompressedTrace) {
  std::vector<std::vector<std::string>> frames;
  for (std::uint64_t frame = 0; frame < 40; ++frame) {
    std::vector<std::string> lines;
    for (int call = 0; call < 400; ++call) {
      lines.push_back(Native(frame, call % 2 == 0 ? "TIMERA" : "TIMERB"));
    }
    lines.push_back(Frame(frame));
    frames.push_back(lines);
  }
  WriteCompressedTrace(frames);
  sim::view::ViewedRun viewed = sim::view::OpenRun(run);
  EXPECT_EQ(viewed.trace, std::filesystem::absolute(run) / "trace.jsonl.zst");
  ASSERT_EQ(viewed.index.LastFrame(), 39u);
  EXPECT_GT(viewed.index.Span(39).start.offset, 0u) << "the last frame is in a later zstd frame";
  for (std::uint64_t frame : {0u, 1u, 17u, 38u, 39u}) {
    EXPECT_EQ(sim::view::FrameLines(viewed, frame), frames[frame]) << "frame " << frame;
  }
}

// A frame past 4 GiB of a compressed trace (sparse, at no cost of disk) is
// indexed at its place there and served from it.
TEST_F(TraceIndex, ServesAFramePastFourGiB) {
  const std::vector<std::string> last{Native(2, "CREATE_CAM"), Frame(2)};
  const std::uint64_t far = halvenor_test::WriteTraceAroundAHole(
      run / "trace.jsonl.zst", {header, Native(0, "TIMERA"), Frame(0), Frame(1)},
      halvenor_test::holePastFourGiB, last);
  const sim::view::ViewedRun viewed = sim::view::OpenRun(run);
  EXPECT_EQ(viewed.index.Span(2).start.offset, far);
  EXPECT_EQ(sim::view::FrameLines(viewed, 2), last);
  EXPECT_EQ(viewed.index.FindCall("CREATE_CAM", 0, sim::view::Direction::Next), 2u);
}

}  // namespace
