// The first divergence of two traces: which event, which field, whose side,
// and what the plug-in then asked differently; errors name file and line.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "sim/cli/DivergenceText.h"
#include "sim/diff/DiffJson.h"
#include "sim/diff/TraceDiff.h"
#include "sim/trace/TraceReader.h"
#include "sim/trace/ZstdFrames.h"
#include "tests/support/SparseTrace.h"
#include "tests/support/TestFolder.h"

namespace {

using Lines = std::vector<std::string>;
using ::testing::HasSubstr;

// The two frames declared here are numbered 0 and 1. The tests of cut traces rest on this count,
// since it says in which frame a whole trace must end.
const std::string header =
    R"({"event":"header","format":"halvenor-trace","version":"1.0","simulator":"1.0.0","frames":2,"frame_ms":33.333})";

// `run` is raw JSON put after the simulator's version: one or more fields joined by commas,
// without braces, such as "frames":1,"frame_ms":33.333.
std::string OtherHeader(const std::string& run) {
  return R"({"event":"header","format":"halvenor-trace","version":"1.0","simulator":"1.0.0",)" +
         run + "}";
}

// `health` is written as raw JSON, so "null" gives an out-value that was left unwritten. Nothing
// else in the line depends on it: two reads in the same frame differ at args[1].out alone.
std::string Health(int frame, const char* health) {
  return R"({"frame":)" + std::to_string(frame) +
         R"(,"event":"native","name":"GET_CHAR_HEALTH","hash":"0xa1dfed67","slots":["0x00001000","out"],"args":[4096,{"out":)" +
         health + R"(}],"result":null})";
}

// The slots are fixed text and do not follow `centre` or `alpha`: the last one stays 0x000000dc,
// which is 220, even when `alpha` is 200. A test that wants slot and argument to change together
// has to edit the slot with Replaced.
std::string HealthBar(int frame, const char* centre, const char* alpha) {
  return R"({"frame":)" + std::to_string(frame) +
         R"(,"event":"native","name":"DRAW_RECT","hash":"0xdd2bfc77","slots":["0x3d1a485d","0x3f71eb85","0x3d088889","0x3c23d70a","0x0000005f","0x0000008c","0x00000069","0x000000dc"],"args":[)" +
         centre + R"(,0.945,0.033333335,0.01,95,140,105,)" + alpha + R"(],"result":null})";
}

// `result` is raw JSON, so "true" becomes a boolean and not a string.
std::string Wanted(int frame, const char* result) {
  return R"({"frame":)" + std::to_string(frame) +
         R"(,"event":"native","name":"IS_WANTED_LEVEL_GREATER","hash":"0x9a5e07c5","slots":["0x00000100","0x00000000"],"args":[256,0],"result":)" +
         result + "}";
}

// The two values fall on different sides of the comparison: `code` is what the plug-in asked for,
// a request, and `down` is what it was told, an answer.
std::string Key(int frame, int code, const char* down) {
  return R"({"frame":)" + std::to_string(frame) + R"(,"event":"key","code":)" +
         std::to_string(code) + R"(,"down":)" + down + "}";
}

// A wait holds a single value to compare, `ms`, and it counts as a request.
std::string Wait(int frame, int ms) {
  return R"({"frame":)" + std::to_string(frame) + R"(,"event":"wait","ms":)" + std::to_string(ms) +
         "}";
}

// `height` is the third number of the player's position, so a change to it is reported as
// player.position[2]. Both parameters are raw JSON, and the tests count a difference in this line
// as an answer.
std::string FrameState(int frame, const char* health, const char* height) {
  return R"({"frame":)" + std::to_string(frame) +
         R"(,"event":"frame","time_scale":1,"filter":null,"scripted_cams":false,"view":{"position":[0,-5,1],"rotation":[0,0,0]},"player":{"position":[0,0,)" +
         height + R"(],"health":)" + health +
         R"(,"armour":100},"hud_hidden":true,"draws":1,"timer_a":0,"timer_b":0})";
}

// Line 1 the header; lines 2-7 frame 0 and 8-13 frame 1, each: the health
// read, the health bar, a wanted level test, TAB read, the wait, the frame's state.
Lines Base() {
  Lines lines{header};
  for (int frame : {0, 1}) {
    Lines more = {Health(frame, "140"),  HealthBar(frame, "0.037666667", "220"),
                  Wanted(frame, "true"), Key(frame, 9, "false"),
                  Wait(frame, 0),        FrameState(frame, "140", "0")};
    lines.insert(lines.end(), more.begin(), more.end());
  }
  return lines;
}

// text with its one `from` replaced by `to`.
std::string Replaced(std::string text, const std::string& from, const std::string& to) {
  // Only the first match is replaced. A missing `from` fails the test through EXPECT_NE but does
  // not stop it, so the return line has to check again: replace() with npos as its position would
  // throw.
  std::size_t at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from << " in " << text;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

Lines With(Lines lines, std::size_t lineNumber, std::string text) {
  lines.at(lineNumber - 1) = std::move(text);
  return lines;
}

Lines Inserted(Lines lines, std::size_t lineNumber, std::string text) {
  lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(lineNumber - 1), std::move(text));
  return lines;
}

// Keeps the header and what follows it up to `count` lines. A count beyond the end would append
// empty lines, because resize() also grows a vector.
Lines FirstLines(Lines lines, std::size_t count) {
  lines.resize(count);
  return lines;
}

// Creates the folder when needed and replaces a file of the same name, so a loop over cases can
// reuse one path. Binary mode keeps '\n' a single byte, and the last line ends in one too.
void Write(const std::filesystem::path& path, const Lines& lines) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary);
  for (const std::string& line : lines) {
    out << line << '\n';
  }
}

// Compressed as the run's --compress writes it: a zstd frame from each trace frame on.
void WriteCompressed(const std::filesystem::path& path, const Lines& lines) {
  // The folder is not created here, so a test has to call Write for a file in it first.
  std::ofstream out(path, std::ios::binary);
  // Declared after `out` and so destroyed before it, which keeps the stream alive for as long as
  // `frames` exists.
  sim::ZstdFrames frames(out);
  for (const std::string& line : lines) {
    frames.Write(line + "\n");
    // A trace frame ends with its state line, recognised by its text. A trace cut inside a frame
    // has no such line at its end, and its last events are left to Finish.
    if (line.find(R"("event":"frame")") != std::string::npos) {
      frames.EndOfTraceFrame();
    }
  }
  frames.Finish();
}

// An absent value reads "nothing" while a JSON null reads "null", so the two cannot be confused in
// an expected text. Strings keep their quotes from dump().
std::string Value(const std::optional<nlohmann::json>& value) {
  return value ? value->dump() : "nothing";
}

// The header belongs to no frame, so a missing frame number is taken to mean the header.
std::string Place(const sim::DivergentEvent& event) {
  if (!event.frame) {
    return "header";
  }
  return "frame " + std::to_string(*event.frame) + ", event " + std::to_string(event.indexInFrame);
}

// Here a missing frame means that the trace ended before any frame, and the text says "none".
std::string End(const char* name, const sim::DivergentEvent& event) {
  return std::string(name) + " ends at line " + std::to_string(event.line) + ", frame " +
         (event.frame ? std::to_string(*event.frame) : "none");
}

// "answer args[1].out | frame 1, event 0 | A line 8: 140 | B line 8: 130", or
// "end | frame 1, event 1 | A line 9 | B ends at line 8, frame 1".
std::string Summary(const std::optional<sim::Divergence>& divergence) {
  if (!divergence) {
    return "none";
  }
  const sim::DivergentEvent& a = divergence->a;
  const sim::DivergentEvent& b = divergence->b;
  // When one trace has ended there is no field to name, so this case is settled before path and
  // values are used.
  if (divergence->Ended()) {
    const sim::DivergentEvent& present = a.ended ? b : a;
    std::string side = a.ended ? End("A", a) : "A line " + std::to_string(a.line);
    std::string other = b.ended ? End("B", b) : "B line " + std::to_string(b.line);
    return "end | " + Place(present) + " | " + side + " | " + other;
  }
  // The end was handled above, so whatever is not an answer is printed as a request.
  std::string side = divergence->side == sim::Side::Answer ? "answer " : "request ";
  return side + divergence->path + " | " + Place(a) + " | A line " + std::to_string(a.line) + ": " +
         Value(a.value) + " | B line " + std::to_string(b.line) + ": " + Value(b.value);
}

// `first` and `request` are texts as Summary writes them, "none" included.
struct DiffCase {
  const char* name;
  Lines b;
  const char* first;
  // It is "none" in two situations: the first divergence is itself a request, or it is an answer
  // after which no request differs.
  const char* request;  // after an answer: the plug-in's first different request
};

TEST(TraceDiff, FindsTheFirstDivergenceAndTheRequestItCauses) {
  // The side of a difference follows from the field. Native name, arguments, slots, key code and
  // wait time are requests; result, out-value, error, key state, frame state and header settings
  // are answers. A missing out-value still counts as a request, args[1], because the number of
  // arguments has changed and not the value inside one. Numbers are compared by value, so 2.2e2
  // equals 220, and the order of an object's fields does not matter.
  const DiffCase cases[] = {
      {"an answer and the request it causes",
       With(With(With(Base(), 2, Health(0, "130")), 7, FrameState(0, "130", "0")), 9,
            HealthBar(1, "0.0335", "220")),
       "answer args[1].out | frame 0, event 0 | A line 2: 140 | B line 2: 130",
       // The frame state's health on line 7 is an answer too: passed over.
       "request args[0] | frame 1, event 1 | A line 9: 0.037666667 | B line 9: 0.0335"},
      {"a request alone", With(Base(), 3, HealthBar(0, "0.037666667", "200")),
       "request args[7] | frame 0, event 1 | A line 3: 220 | B line 3: 200", "none"},
      {"a result", With(Base(), 10, Wanted(1, "false")),
       "answer result | frame 1, event 2 | A line 10: true | B line 10: false", "none"},
      {"a key sample, then a native where the plug-in waited",
       Inserted(With(Base(), 5, Key(0, 9, "true")), 6, Wanted(0, "true")),
       "answer down | frame 0, event 3 | A line 5: false | B line 5: true",
       R"(request event | frame 0, event 4 | A line 6: "wait" | B line 6: "native")"},
      {"a different key read", With(Base(), 11, Key(1, 2, "false")),
       "request code | frame 1, event 3 | A line 11: 9 | B line 11: 2", "none"},
      {"a wait", With(Base(), 6, Wait(0, 100)),
       "request ms | frame 0, event 4 | A line 6: 0 | B line 6: 100", "none"},
      {"a frame-state field", With(Base(), 13, FrameState(1, "140", "0.5")),
       "answer player.position[2] | frame 1, event 5 | A line 13: 0 | B line 13: 0.5", "none"},
      {"a different native",
       With(
           Base(), 4,
           R"({"frame":0,"event":"native","name":"IS_CHAR_IN_ANY_CAR","hash":"0x74c3e7a5","slots":["0x00001000"],"args":[4096],"result":false})"),
       R"(request name | frame 0, event 2 | A line 4: "IS_WANTED_LEVEL_GREATER" | B line 4: "IS_CHAR_IN_ANY_CAR")",
       "none"},
      {"another kind of event", With(Base(), 4, Key(0, 9, "false")),
       R"(request event | frame 0, event 2 | A line 4: "native" | B line 4: "key")", "none"},
      {"a field only one event has",
       With(
           Base(), 2,
           R"({"frame":0,"event":"native","name":"GET_CHAR_HEALTH","hash":"0xa1dfed67","slots":["0x00001000","out"],"args":[4096,{"out":140}],"result":null,"error":"no character"})"),
       R"(answer error | frame 0, event 0 | A line 2: nothing | B line 2: "no character")", "none"},
      {"a header setting",
       With(
           Base(), 1,
           R"({"event":"header","format":"halvenor-trace","version":"1.0","simulator":"1.0.0","frames":2,"frame_ms":16})"),
       "answer frame_ms | header | A line 1: 33.333 | B line 1: 16", "none"},
      // An argument and the slot that holds it differ together: the argument is named.
      {"an argument and its slot",
       With(Base(), 3, Replaced(HealthBar(0, "0.0335", "220"), "0x3d1a485d", "0x3d09374c")),
       "request args[0] | frame 0, event 1 | A line 3: 0.037666667 | B line 3: 0.0335", "none"},
      // An array one element longer or shorter on either side: slots, arguments,
      // out-values and the frame state's vectors.
      {"an extra slot",
       With(Base(), 3,
            Replaced(HealthBar(0, "0.037666667", "220"), R"("0x000000dc"])",
                     R"("0x000000dc","0x00000001"])")),
       R"(request slots[8] | frame 0, event 1 | A line 3: nothing | B line 3: "0x00000001")",
       "none"},
      {"a slot missing",
       With(Base(), 3, Replaced(HealthBar(0, "0.037666667", "220"), R"(,"0x000000dc"])", "]")),
       R"(request slots[7] | frame 0, event 1 | A line 3: "0x000000dc" | B line 3: nothing)",
       "none"},
      {"an extra argument", With(Base(), 10, Replaced(Wanted(1, "true"), "[256,0]", "[256,0,7]")),
       "request args[2] | frame 1, event 2 | A line 10: nothing | B line 10: 7", "none"},
      {"an argument missing", With(Base(), 10, Replaced(Wanted(1, "true"), "[256,0]", "[256]")),
       "request args[1] | frame 1, event 2 | A line 10: 0 | B line 10: nothing", "none"},
      {"an extra out-value",
       With(Base(), 8, Replaced(Health(1, "140"), R"({"out":140}])", R"({"out":140},{"out":0}])")),
       R"(request args[2] | frame 1, event 0 | A line 8: nothing | B line 8: {"out":0})", "none"},
      {"an out-value missing", With(Base(), 8, Replaced(Health(1, "140"), R"(,{"out":140}])", "]")),
       R"(request args[1] | frame 1, event 0 | A line 8: {"out":140} | B line 8: nothing)", "none"},
      {"a longer player position",
       With(
           Base(), 7,
           Replaced(FrameState(0, "140", "0"), R"("position":[0,0,0])", R"("position":[0,0,0,0])")),
       "answer player.position[3] | frame 0, event 5 | A line 7: nothing | B line 7: 0", "none"},
      {"a shorter view rotation",
       With(Base(), 13,
            Replaced(FrameState(1, "140", "0"), R"("rotation":[0,0,0])", R"("rotation":[0,0])")),
       "answer view.rotation[2] | frame 1, event 5 | A line 13: 0 | B line 13: nothing", "none"},
      {"identical traces", Base(), "none", "none"},
      {"equal values written differently",
       With(
           With(
               With(
                   Base(), 1,
                   // Another simulator's trace of the same run.
                   R"({"event":"header","format":"halvenor-trace","version":"1.0","simulator":"1.4.2","frames":2.0,"frame_ms":33.333})"),
               3,
               R"({ "event" : "native", "frame" : 0, "hash":"0xdd2bfc77","name":"DRAW_RECT","slots":["0x3d1a485d","0x3f71eb85","0x3d088889","0x3c23d70a","0x0000005f","0x0000008c","0x00000069","0x000000dc"],"args":[3.7666667e-2,0.9450,0.033333335,1e-2,95.0,140,105,2.2e2],"result":null})"),
           13,
           R"({"frame":1,"event":"frame","time_scale":1.0,"filter":null,"scripted_cams":false,"view":{"rotation":[0,0,0],"position":[0,-5.0,1]},"player":{"armour":100,"health":140,"position":[0,0,0.0]},"hud_hidden":true,"draws":1,"timer_a":0,"timer_b":0})"),
       "none", "none"},
  };
  halvenor_test::TestFolder folder("trace-diff");
  // A stays the same for all cases and is written once; B is overwritten for each case.
  Write(folder.path() / "a.jsonl", Base());
  for (const DiffCase& c : cases) {
    Write(folder.path() / "b.jsonl", c.b);
    sim::TraceDiff diff = sim::DiffTraces(folder.path() / "a.jsonl", folder.path() / "b.jsonl", {});
    // `first` and `request` are checked separately, so a case also fails when a later request is
    // reported that it does not expect.
    EXPECT_EQ(Summary(diff.first), c.first) << c.name;
    EXPECT_EQ(Summary(diff.request), c.request) << c.name;
  }
}

// A trace past 4 GiB (sparse, at no cost of disk) is compared to its end: the
// divergence in its last line is found, at that line.
TEST(TraceDiff, ReadsATracePastFourGiBToItsEnd) {
  halvenor_test::TestFolder folder("trace-diff");
  std::filesystem::create_directories(folder.path());
  const Lines base = Base();
  // Seven lines, the header and the whole of frame 0; the other six are frame 1. The hole
  // therefore lies between two trace frames and not inside a line.
  const Lines frame0(base.begin(), base.begin() + 7);
  const Lines frame1(base.begin() + 7, base.end());
  halvenor_test::WriteTraceAroundAHole(folder.path() / "a.jsonl.zst", frame0,
                                       halvenor_test::holePastFourGiB, frame1);
  Write(folder.path() / "b.jsonl", With(Base(), 13, FrameState(1, "140", "0.5")));
  EXPECT_EQ(
      Summary(sim::DiffTraces(folder.path() / "a.jsonl.zst", folder.path() / "b.jsonl", {}).first),
      "answer player.position[2] | frame 1, event 5 | A line 13: 0 | B line 13: 0.5");
}

// A recording made in the game of the same frames: the recorder's header, no
// frame lines, and out-values read from the plug-in's variables.
Lines AsRecording(Lines lines) {
  // This header gives neither a number of frames nor a frame time, so there is nothing to tell a
  // recording that stops early from a complete one.
  lines.front() =
      R"({"event":"header","format":"halvenor-trace","version":"1.1","recorder":"1.0.0"})";
  std::erase_if(lines, [](const std::string& line) {
    return line.find(R"("event":"frame")") != std::string::npos;
  });
  return lines;
}

// Either side may be the recording, so both traces belong to the case; the later request is not
// checked here.
struct RecordingCase {
  const char* name;
  Lines a, b;
  const char* first;
};

TEST(TraceDiff, ARecordingIsComparedWithATraceButForTheWorldsState) {
  const RecordingCase cases[] = {
      {"the same frames", Base(), AsRecording(Base()), "none"},
      {"the same frames, the recording first", AsRecording(Base()), Base(), "none"},
      {"an out-argument the host left unwritten", With(Base(), 2, Health(0, "null")),
       AsRecording(Base()), "none"},
      {"an out-argument the host left unwritten, the recording first", AsRecording(Base()),
       With(Base(), 2, Health(0, "null")), "none"},
      {"another answer", Base(), AsRecording(With(Base(), 8, Health(1, "100"))),
       "answer args[1].out | frame 1, event 0 | A line 8: 140 | B line 7: 100"},
      {"another request", AsRecording(With(Base(), 9, HealthBar(1, "0.0335", "220"))), Base(),
       "request args[0] | frame 1, event 1 | A line 8: 0.0335 | B line 9: 0.037666667"},
      {"the recording cut short", Base(), FirstLines(AsRecording(Base()), 8),
       "end | frame 1, event 2 | A line 10 | B ends at line 8, frame 1"},
  };
  halvenor_test::TestFolder folder("trace-diff");
  for (const RecordingCase& c : cases) {
    Write(folder.path() / "a.jsonl", c.a);
    Write(folder.path() / "b.jsonl", c.b);
    sim::TraceDiff diff = sim::DiffTraces(folder.path() / "a.jsonl", folder.path() / "b.jsonl", {});
    EXPECT_EQ(Summary(diff.first), c.first) << c.name;
  }
}

// `b` is compared with an intact A, and `message` is a part of the error's text that has to name
// file and line.
struct BrokenCase {
  const char* name;
  Lines b;
  const char* message;
};

// Whole traces of runs of other lengths part at their headers, unless only
// some natives are compared.
TEST(TraceDiff, TheFirstTraceEndingEarlyIsADivergenceToo) {
  halvenor_test::TestFolder folder("trace-diff");
  // The header must say one frame to match the seven lines kept; with Base's two frames the trace
  // would be refused as cut.
  Write(folder.path() / "a.jsonl",
        With(FirstLines(Base(), 7), 1, OtherHeader("\"frames\":1,\"frame_ms\":33.333")));
  Write(folder.path() / "b.jsonl", Base());
  sim::DiffOptions options;
  // Naming a native also leaves the headers out of the comparison. Without this the first
  // divergence would be the header's number of frames, 1 against 2, and not the end.
  options.only = {"GET_CHAR_HEALTH"};
  sim::TraceDiff diff =
      sim::DiffTraces(folder.path() / "a.jsonl", folder.path() / "b.jsonl", options);
  EXPECT_EQ(Summary(diff.first), "end | frame 1, event 0 | A ends at line 7, frame 0 | B line 8");
}

// A trace that ends before its header's last frame is whole is no shorter run:
// cut at a line's end or at a zstd frame's, it is refused where it ends.
TEST(TraceDiff, ACutTraceIsNamedByFileAndItsLastLine) {
  const BrokenCase cases[] = {
      {"cut inside the last frame", FirstLines(Base(), 8),
       "b.jsonl:8: the trace is cut: it ends inside its last frame, 1"},
      {"cut after an answer that differs", FirstLines(With(Base(), 8, Health(1, "100")), 9),
       "b.jsonl:9: the trace is cut: it ends inside its last frame, 1"},
      {"cut at a frame's end", FirstLines(Base(), 7),
       "b.jsonl:7: the trace is cut: it ends in frame 0, its header's last frame is 1"},
      {"only its header", FirstLines(Base(), 1),
       "b.jsonl:1: the trace is cut: it ends after its header"},
  };
  halvenor_test::TestFolder folder("trace-diff");
  Write(folder.path() / "a.jsonl", Base());
  for (const BrokenCase& c : cases) {
    // Write comes first because it creates the folder that WriteCompressed needs. Both files hold
    // the same lines and must be refused at the same line number.
    Write(folder.path() / "b.jsonl", c.b);
    WriteCompressed(folder.path() / "b.jsonl.zst", c.b);
    for (const char* b : {"b.jsonl", "b.jsonl.zst"}) {
      try {
        sim::DiffTraces(folder.path() / "a.jsonl", folder.path() / b, {});
        // Reached only when no error was thrown, which would mean that a cut trace passed as a
        // whole one.
        ADD_FAILURE() << c.name << ", " << b << ": no error";
      } catch (const sim::TraceReadError& error) {
        std::string message = c.message;
        // The first 7 characters are "b.jsonl", which are swapped for the file in use:
        // "b.jsonl:8:" becomes "b.jsonl.zst:8:".
        message.replace(0, 7, b);
        EXPECT_THAT(error.what(), HasSubstr(message)) << c.name;
      }
    }
  }
}

TEST(TraceDiff, OnlyComparesTheNamedNativesAndKeepsTheirPlaceInTheFrame) {
  halvenor_test::TestFolder folder("trace-diff");
  Write(folder.path() / "a.jsonl", Base());
  Lines b = With(With(With(With(Base(), 1, OtherHeader("\"frames\":3,\"frame_ms\":33.333")), 2,
                           Health(0, "130")),
                      6, Wait(0, 100)),
                 9, HealthBar(1, "0.0335", "220"));
  Write(folder.path() / "b.jsonl", b);
  sim::DiffOptions options;
  options.only = {"DRAW_RECT", "IS_WANTED_LEVEL_GREATER"};
  sim::TraceDiff diff =
      sim::DiffTraces(folder.path() / "a.jsonl", folder.path() / "b.jsonl", options);
  // The health read of frame 1 is not compared but still counts as event 0, so the bar is event 1.
  // Numbering only the compared events would give 0.
  EXPECT_EQ(Summary(diff.first),
            "request args[0] | frame 1, event 1 | A line 9: 0.037666667 | B line 9: 0.0335");
}

TEST(TraceDiff, ContextHoldsTheEventsComparedJustBefore) {
  halvenor_test::TestFolder folder("trace-diff");
  Lines a = Base();
  Write(folder.path() / "a.jsonl", a);
  Write(folder.path() / "b.jsonl", With(Base(), 8, Health(1, "100")));
  sim::DiffOptions options;
  options.context = 2;
  sim::TraceDiff diff =
      sim::DiffTraces(folder.path() / "a.jsonl", folder.path() / "b.jsonl", options);
  // Asserted and not merely expected, because the lines below index into the vector.
  ASSERT_EQ(diff.context.size(), 2U);
  EXPECT_EQ(diff.context[0].number, 6U);
  EXPECT_EQ(diff.context[0].text, a[5]);
  EXPECT_EQ(diff.context[1].number, 7U);
  EXPECT_EQ(diff.context[1].text, a[6]);
  EXPECT_EQ(diff.first->a.text, a[7]);
}

TEST(TraceDiff, CompressedTracesReadAsTheirPlainText) {
  halvenor_test::TestFolder folder("trace-diff");
  Write(folder.path() / "a.jsonl", Base());
  WriteCompressed(folder.path() / "a.jsonl.zst", Base());
  WriteCompressed(folder.path() / "b.jsonl.zst", With(Base(), 13, FrameState(1, "140", "0.5")));
  EXPECT_EQ(
      Summary(sim::DiffTraces(folder.path() / "a.jsonl", folder.path() / "a.jsonl.zst", {}).first),
      "none");
  EXPECT_EQ(
      Summary(
          sim::DiffTraces(folder.path() / "a.jsonl.zst", folder.path() / "b.jsonl.zst", {}).first),
      "answer player.position[2] | frame 1, event 5 | A line 13: 0 | B line 13: 0.5");
}

// A whole trace of a run one frame shorter than Base()'s, and one of a run of none.
Lines OneFrame() {
  // The header is changed along with the length, so the trace counts as whole and its end as a
  // divergence, not as a cut.
  return With(FirstLines(Base(), 7), 1, OtherHeader(R"("frames":1,"frame_ms":33.333)"));
}

// Only the count of 0 makes a lone header a whole trace; the same line with 2 frames is refused as
// cut after its header.
Lines NoFrames() {
  return {OtherHeader(R"("frames":0,"frame_ms":33.333)")};
}

// Used where two runs differ in length: with a native named, the headers are not compared and the
// traces part where the shorter one ends.
sim::DiffOptions OnlyHealth() {
  sim::DiffOptions options;
  options.only = {"GET_CHAR_HEALTH"};
  return options;
}

struct WordsCase {
  const char* name;
  Lines a, b;
  const char* words;  // as check prints them, a scenario's golden trace as A
  // Left out by most cases, which then compare all events and the headers.
  sim::DiffOptions options = {};
};

TEST(TraceDiff, DivergencesInWords) {
  // After a first answer the text goes on with "then": the request that differs next, the words
  // that none does, or the end of the shorter trace. After a first request or an end nothing
  // follows. A native without a name is shown by its hash, and a different event is named as a
  // whole ("key 9") instead of by its field.
  const WordsCase cases[] = {
      {"an answer and the request it causes", Base(),
       With(With(Base(), 2, Health(0, "130")), 9, HealthBar(1, "0.0335", "220")),
       "frame 0, event 0: answer GET_CHAR_HEALTH args[1].out: 140 in golden (line 2), 130 in run "
       "(line 2); then frame 1, event 1: request DRAW_RECT args[0]: 0.037666667 in golden (line "
       "9), 0.0335 in run (line 9)"},
      {"an answer and no request after it", Base(), With(Base(), 10, Wanted(1, "false")),
       "frame 1, event 2: answer IS_WANTED_LEVEL_GREATER result: true in golden (line 10), false "
       "in run (line 10); then no request of the plug-in differs to the end"},
      {"a request alone", Base(), With(Base(), 6, Wait(0, 100)),
       "frame 0, event 4: request wait ms: 0 in golden (line 6), 100 in run (line 6)"},
      {"a field one event lacks", Base(),
       With(Base(), 3,
            Replaced(HealthBar(0, "0.037666667", "220"), R"("0x000000dc"])",
                     R"("0x000000dc","0x00000001"])")),
       R"(frame 0, event 1: request DRAW_RECT slots[8]: nothing in golden (line 3), "0x00000001" in run (line 3))"},
      {"another native", Base(),
       With(
           Base(), 4,
           R"({"frame":0,"event":"native","name":"IS_CHAR_IN_ANY_CAR","hash":"0x74c3e7a5","slots":["0x00001000"],"args":[4096],"result":false})"),
       "frame 0, event 2: request: IS_WANTED_LEVEL_GREATER in golden (line 4), IS_CHAR_IN_ANY_CAR "
       "in run (line 4)"},
      {"a native the world does not know", Base(),
       With(
           Base(), 4,
           R"({"frame":0,"event":"native","name":null,"hash":"0x0badf00d","slots":[],"args":[],"result":null,"error":"unknown native"})"),
       "frame 0, event 2: request: IS_WANTED_LEVEL_GREATER in golden (line 4), native 0x0badf00d "
       "in run (line 4)"},
      {"another kind of event", Base(), With(Base(), 4, Key(0, 9, "false")),
       "frame 0, event 2: request: IS_WANTED_LEVEL_GREATER in golden (line 4), key 9 in run (line "
       "4)"},
      {"the frame state", Base(), With(Base(), 13, FrameState(1, "140", "0.5")),
       "frame 1, event 5: answer frame state player.position[2]: 0 in golden (line 13), 0.5 in run "
       "(line 13); then no request of the plug-in differs to the end"},
      {"a header setting", Base(), With(Base(), 1, OtherHeader(R"("frames":2,"frame_ms":16)")),
       "header: answer header frame_ms: 33.333 in golden (line 1), 16 in run (line 1); then no "
       "request of the plug-in differs to the end"},
      {"a run one frame shorter", Base(), OneFrame(),
       "header: answer header frames: 2 in golden (line 1), 1 in run (line 1); then run ends at "
       "line 7, frame 0; golden goes on at line 8: frame 1, event 0, GET_CHAR_HEALTH"},
      {"a run one frame shorter, one native compared", Base(), OneFrame(),
       "run ends at line 7, frame 0; golden goes on at line 8: frame 1, event 0, GET_CHAR_HEALTH",
       OnlyHealth()},
      {"a golden trace one frame shorter, one native compared", OneFrame(), Base(),
       "golden ends at line 7, frame 0; run goes on at line 8: frame 1, event 0, GET_CHAR_HEALTH",
       OnlyHealth()},
      {"a run of no frames, one native compared", Base(), NoFrames(),
       "run ends at line 1; golden goes on at line 2: frame 0, event 0, GET_CHAR_HEALTH",
       OnlyHealth()},
      {"an answer, then the run one frame shorter", Base(), With(OneFrame(), 2, Health(0, "100")),
       "frame 0, event 0: answer GET_CHAR_HEALTH args[1].out: 140 in golden (line 2), 100 in run "
       "(line 2); then run ends at line 7, frame 0; golden goes on at line 8: frame 1, event 0, "
       "GET_CHAR_HEALTH",
       OnlyHealth()},
      {"identical traces", Base(), Base(), "same"},
  };
  halvenor_test::TestFolder folder("trace-diff");
  for (const WordsCase& c : cases) {
    Write(folder.path() / "a.jsonl", c.a);
    Write(folder.path() / "b.jsonl", c.b);
    sim::TraceDiff diff =
        sim::DiffTraces(folder.path() / "a.jsonl", folder.path() / "b.jsonl", c.options);
    // The two names stand for A and B in that order, so a.jsonl is "golden" and b.jsonl is "run".
    EXPECT_EQ(sim::DescribeDiffInOneLine(diff, {"golden", "run"}), c.words) << c.name;
  }
}

// `report` is the complete report and not an extract, so a key too many fails a case just as a
// missing one does.
struct JsonCase {
  const char* name;
  Lines a, b;
  nlohmann::json report;  // the events of the lines as "event"
  sim::DiffOptions options = {};
};

// Each side's event as the report gives it: the line and its event parsed.
nlohmann::json Side(std::uint64_t line, std::optional<std::uint64_t> frame, std::uint64_t index,
                    const std::string& text) {
  // An empty `frame` becomes an explicit null, as the header's side has it. The key "value" is
  // left out here on purpose: a side that lacks the field must not have it.
  return {{"line", line},
          {"frame", frame ? nlohmann::json(*frame) : nlohmann::json(nullptr)},
          {"index", index},
          {"event", nlohmann::json::parse(text)}};
}

// Adds the value for a side that has the field. It works on its own copy, so a call can be wrapped
// directly around Side.
nlohmann::json Valued(nlohmann::json side, nlohmann::json value) {
  side["value"] = std::move(value);
  return side;
}

TEST(TraceDiff, TheJsonReportLeavesOutWhatASideLacks) {
  using nlohmann::json;
  const Lines base = Base();
  const std::string extraSlot = Replaced(HealthBar(0, "0.037666667", "220"), R"("0x000000dc"])",
                                         R"("0x000000dc","0x00000001"])");
  const std::string otherWanted = Wanted(1, "false");
  const std::string otherHeader = OtherHeader(R"("frames":2,"frame_ms":16)");
  // Which keys are present depends on the case. "request" is null when an answer has no later
  // request, and absent when the first divergence is a request or an end. "path" is absent for an
  // end, and identical traces give "same" alone, without a context. The empty context is spelt
  // json::array() because a bare {} would be null.
  const JsonCase cases[] = {
      {"a field only B has, and no answer first",
       Base(),
       With(Base(), 3, extraSlot),
       {{"same", false},
        {"first",
         {{"side", "request"},
          {"path", "slots[8]"},
          {"kind", "native"},
          {"subject", "DRAW_RECT"},
          {"a", Side(3, 0, 1, base[2])},
          {"b", Valued(Side(3, 0, 1, extraSlot), "0x00000001")}}},
        {"context", json::array()}}},
      {"an answer and no request after it",
       Base(),
       With(Base(), 10, otherWanted),
       {{"same", false},
        {"first",
         {{"side", "answer"},
          {"path", "result"},
          {"kind", "native"},
          {"subject", "IS_WANTED_LEVEL_GREATER"},
          {"a", Valued(Side(10, 1, 2, base[9]), true)},
          {"b", Valued(Side(10, 1, 2, otherWanted), false)}}},
        {"request", nullptr},
        {"context", json::array()}}},
      {"the header",
       Base(),
       With(Base(), 1, otherHeader),
       {{"same", false},
        {"first",
         {{"side", "answer"},
          {"path", "frame_ms"},
          {"kind", "header"},
          {"subject", "header"},
          {"a", Valued(Side(1, {}, 0, base[0]), 33.333)},
          {"b", Valued(Side(1, {}, 0, otherHeader), 16)}}},
        {"request", nullptr},
        {"context", json::array()}}},
      {"B one frame shorter",
       Base(),
       OneFrame(),
       {{"same", false},
        {"first",
         {{"side", "end"},
          {"kind", "native"},
          {"subject", "GET_CHAR_HEALTH"},
          {"a", Side(8, 1, 0, base[7])},
          {"b", {{"line", 7}, {"frame", 0}, {"ended", true}}}}},
        {"context", json::array()}},
       OnlyHealth()},
      {"A one frame shorter",
       OneFrame(),
       Base(),
       {{"same", false},
        {"first",
         {{"side", "end"},
          {"kind", "native"},
          {"subject", "GET_CHAR_HEALTH"},
          {"a", {{"line", 7}, {"frame", 0}, {"ended", true}}},
          {"b", Side(8, 1, 0, base[7])}}},
        {"context", json::array()}},
       OnlyHealth()},
      {"identical traces", Base(), Base(), {{"same", true}}},
  };
  halvenor_test::TestFolder folder("trace-diff");
  for (const JsonCase& c : cases) {
    Write(folder.path() / "a.jsonl", c.a);
    Write(folder.path() / "b.jsonl", c.b);
    sim::TraceDiff diff =
        sim::DiffTraces(folder.path() / "a.jsonl", folder.path() / "b.jsonl", c.options);
    // The JSON library compares numbers by value, so the plain ints written in the cases equal
    // unsigned ones in the report. The dump is printed on failure to show the whole report.
    EXPECT_EQ(sim::DiffJson(diff), c.report) << c.name << ": " << sim::DiffJson(diff).dump();
  }
}

TEST(TraceDiff, ALineThatIsNoTraceEventIsNamedByFileAndLine) {
  // The line number in each message is the one handed to With. An empty line is refused like any
  // other broken one and not skipped, and a "frame" inside another object does not stand in for
  // the event's own.
  const BrokenCase cases[] = {
      {"not JSON", With(Base(), 4, R"({"frame":0,"event":"native","name":)"),
       "b.jsonl:4: not a trace event"},
      {"no kind", With(Base(), 4, R"({"frame":0,"name":"DRAW_RECT"})"),
       "b.jsonl:4: not a trace event"},
      {"no frame", With(Base(), 5, R"({"event":"key","code":9,"down":false})"),
       "b.jsonl:5: not a trace event"},
      {"not an object", With(Base(), 3, "[1,2]"), "b.jsonl:3: not a trace event"},
      {"an empty line", With(Base(), 12, ""), "b.jsonl:12: not a trace event"},
      {"a frame that is no whole number", With(Base(), 6, R"({"frame":0.5,"event":"wait","ms":0})"),
       "b.jsonl:6: not a trace event: no \"frame\" number"},
      {"a frame only inside a field",
       With(Base(), 6, R"({"event":"wait","ms":0,"view":{"frame":0}})"),
       "b.jsonl:6: not a trace event: no \"frame\" number"},
  };
  halvenor_test::TestFolder folder("trace-diff");
  Write(folder.path() / "a.jsonl", Base());
  for (const BrokenCase& c : cases) {
    // A remains intact, so the error has to come from B, and the message names that file.
    Write(folder.path() / "b.jsonl", c.b);
    try {
      sim::DiffTraces(folder.path() / "a.jsonl", folder.path() / "b.jsonl", {});
      ADD_FAILURE() << c.name << ": no error";
    } catch (const sim::TraceReadError& error) {
      EXPECT_THAT(error.what(), HasSubstr(c.message)) << c.name;
    }
  }
}

// Lines alike in both traces are looked at once: in the first.
TEST(TraceDiff, ABrokenLineInBothTracesIsNamedInTheFirst) {
  halvenor_test::TestFolder folder("trace-diff");
  // The closing brace is missing. Both files get the same vector, so the broken lines are equal
  // byte for byte.
  Lines broken = With(Base(), 9, R"({"frame":1,"event":"native","name":"DRAW_RECT")");
  Write(folder.path() / "a.jsonl", broken);
  Write(folder.path() / "b.jsonl", broken);
  try {
    sim::DiffTraces(folder.path() / "a.jsonl", folder.path() / "b.jsonl", {});
    ADD_FAILURE() << "no error";
  } catch (const sim::TraceReadError& error) {
    // The file name is part of the check: B holds the same broken line, but A is the one named.
    EXPECT_THAT(error.what(), HasSubstr("a.jsonl:9: not a trace event: not JSON"));
  }
}

TEST(TraceDiff, UnreadableTracesAreNamed) {
  halvenor_test::TestFolder folder("trace-diff");
  Write(folder.path() / "a.jsonl", Base());
  Write(
      folder.path() / "newer.jsonl",
      With(
          Base(), 1,
          R"({"event":"header","format":"halvenor-trace","version":"2.0","simulator":"2.0.0","frames":2,"frame_ms":33.333})"));
  WriteCompressed(folder.path() / "cut.jsonl.zst", Base());
  // Takes the last 8 bytes off, so the file stops inside its compressed data and not at the end of
  // a trace line.
  std::filesystem::resize_file(folder.path() / "cut.jsonl.zst",
                               std::filesystem::file_size(folder.path() / "cut.jsonl.zst") - 8);
  // "missing.jsonl" is not written by this test. For the cut file only its name is required, as
  // the case leaves open how the failure is worded.
  const std::pair<const char*, const char*> cases[] = {
      {"missing.jsonl", "missing.jsonl: cannot read"},
      {"newer.jsonl", "newer.jsonl:1: trace format 2.0 is newer"},
      {"cut.jsonl.zst", "cut.jsonl.zst"},
  };
  for (const auto& [file, message] : cases) {
    try {
      sim::DiffTraces(folder.path() / "a.jsonl", folder.path() / file, {});
      ADD_FAILURE() << file << ": no error";
    } catch (const sim::TraceReadError& error) {
      EXPECT_THAT(error.what(), HasSubstr(message)) << file;
    }
  }
}

// Equal lines are compared as bytes, but each is still checked as a trace event.
TEST(TraceDiff, ABrokenLineAlikeInBothTracesIsStillNamed) {
  // The values cover both kinds of check: text that is no valid JSON, and valid JSON that lacks a
  // whole "frame" number or an "event".
  const std::pair<const char*, const char*> cases[] = {
      {R"({"frame":0,"event":"native","args":[1,]})", "not JSON"},
      {R"({"frame":0,"event":"native","name":"A"}})", "a byte after the line's JSON object"},
      {R"({"frame":0,"event":"wait","ms":01})", "not JSON"},
      {R"({"frame":0.5,"event":"wait","ms":0})", "no \"frame\" number"},
      {R"({"frame":0,"ms":0})", "no \"event\" kind"},
  };
  halvenor_test::TestFolder folder("plain-event");
  std::filesystem::create_directories(folder.path());
  for (const auto& [broken, reason] : cases) {
    for (const char* name : {"a.jsonl", "b.jsonl"}) {
      std::ofstream out(folder.path() / name, std::ios::binary);
      out << R"({"event":"header","format":"halvenor-trace","version":"1.0","simulator":"1.0.0","frames":1,"frame_ms":33.333})"
          << '\n'
          << R"({"frame":0,"event":"wait","ms":0})" << '\n'
          << broken << '\n';
    }
    try {
      sim::DiffTraces(folder.path() / "a.jsonl", folder.path() / "b.jsonl", {});
      // An undetected broken line would otherwise pass silently, since the two traces are equal.
      ADD_FAILURE() << broken << ": no error";
    } catch (const sim::TraceReadError& error) {
      EXPECT_THAT(error.what(), HasSubstr(std::string("a.jsonl:3: not a trace event: ") + reason))
          << broken;
    }
  }
}

}  // namespace
