// Every stretch of frames where two traces differ: frames matched by their
// number, a frame's events compared in place, ranges merged and bounded.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "sim/diff/DivergentRanges.h"
#include "sim/trace/TraceReader.h"
#include "tests/support/TestFolder.h"

namespace {

using ::testing::HasSubstr;

// A trace of frames `first` to `last`, each a health read and a wait; `health`
// changes a frame's health, `extra` adds a wait to a frame.
struct Trace {
  // Both ends are included, so the default holds ten frames, 0 to 9. A `first` other than 0 makes
  // Text write a window into the header, and the frames keep the numbers they have in the whole
  // run.
  int first = 0;
  int last = 9;
  // Frame number to health; a frame without an entry reads 200, so a case must give another value
  // to make that frame differ.
  std::map<int, int> health;
  std::vector<int> extra;
};

// Builds the JSON lines by hand: the header, then for each frame a health read, a wait and the
// frame's closing line. The header's count is `last` + 1 even for a window, so frames 4 to 6 give
// 7.
std::string Text(const Trace& trace) {
  // Whole, as a run writes it: the header's last frame is the trace's, and each frame ends in its
  // line.
  std::string text =
      R"({"event":"header","format":"halvenor-trace","version":"1.0","simulator":"1.0.0","frames":)" +
      std::to_string(trace.last + 1) + R"(,"frame_ms":33.333)" +
      (trace.first == 0 ? std::string()
                        : R"(,"window":{"from":)" + std::to_string(trace.first) + R"(,"to":)" +
                              std::to_string(trace.last) + "}") +
      "}\n";
  for (int frame = trace.first; frame <= trace.last; ++frame) {
    const std::string at = R"({"frame":)" + std::to_string(frame);
    const int health = trace.health.contains(frame) ? trace.health.at(frame) : 200;
    text +=
        at +
        R"(,"event":"native","name":"GET_CHAR_HEALTH","hash":"0xa1dfed67","slots":["0x00001000","out"],"args":[4096,{"out":)" +
        std::to_string(health) + "}],\"result\":null}\n";
    text += at + R"(,"event":"wait","ms":0})"
                 "\n";
    // The additional wait follows the two common events, so those stay aligned with the other
    // trace and the frame differs by its number of events alone. A frame listed twice in `extra`
    // still gets one.
    if (std::find(trace.extra.begin(), trace.extra.end(), frame) != trace.extra.end()) {
      text += at + R"(,"event":"wait","ms":5})"
                   "\n";
    }
    text += at + R"(,"event":"frame"})"
                 "\n";
  }
  return text;
}

// Shortens a result to text such as "1-2 7-7", with " more" at the end when the search stopped at
// its bound; no ranges give an empty string.
std::string Ranges(const sim::DivergentRanges& found) {
  std::string text;
  for (const sim::FrameRange& range : found.ranges) {
    text += (text.empty() ? "" : " ") + std::to_string(range.from) + "-" + std::to_string(range.to);
  }
  return text + (found.more ? " more" : "");
}

class DivergentRanges : public ::testing::Test {
 protected:
  std::string Found(const Trace& a, const Trace& b,
                    const std::set<std::string, std::less<>>& only = {}, std::size_t most = 100) {
    return FoundIn(Text(a), Text(b), only, most);
  }

  // Takes the traces as text, so a test can alter lines that Text cannot. Each call overwrites
  // both files, and the unnamed streams close at the end of their statements, so the files are
  // complete before they are read.
  std::string FoundIn(const std::string& a, const std::string& b,
                      const std::set<std::string, std::less<>>& only = {}, std::size_t most = 100) {
    std::filesystem::create_directories(folder_.path());
    std::ofstream(folder_.path() / "a.jsonl") << a;
    std::ofstream(folder_.path() / "b.jsonl") << b;
    return Ranges(sim::FindDivergentRanges(folder_.path() / "a.jsonl", folder_.path() / "b.jsonl",
                                           only, most));
  }

  halvenor_test::TestFolder folder_{"halvenor-divergent-ranges"};
};

TEST_F(DivergentRanges, ListsEveryStretchOfDifferingFrames) {
  struct Case {
    const char* name;
    Trace b;
    std::string ranges;
  };
  // The headers of the shorter trace and of the window differ from the whole run's too (6 or 7
  // frames against 10), yet no range stands for that. With frames 0 to 5 and a change in 2, the
  // answer is "2-2", not "2-2 6-9".
  const Case cases[] = {
      {"the same trace", {}, ""},
      {"one frame's answer", {0, 9, {{4, 150}}, {}}, "4-4"},
      {"frames next to each other merge", {0, 9, {{4, 150}, {5, 150}, {6, 1}}, {}}, "4-6"},
      {"stretches apart stay apart", {0, 9, {{1, 150}, {2, 150}, {7, 150}}, {}}, "1-2 7-7"},
      {"an event more in a frame", {0, 9, {}, {3, 9}}, "3-3 9-9"},
      {"the first frame and the last", {0, 9, {{0, 1}, {9, 1}}, {}}, "0-0 9-9"},
      {"frames only one trace holds are not compared", {0, 5, {{2, 1}}, {}}, "2-2"},
      {"a window meets the whole run at its frame numbers", {4, 6, {}, {}}, ""},
      {"and differs where its frames do", {4, 6, {{6, 1}}, {}}, "6-6"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Found({}, c.b), c.ranges) << c.name;
    // Swapping the files must give the same ranges, which also puts the shorter trace and the
    // window first.
    EXPECT_EQ(Found(c.b, {}), c.ranges) << c.name << ", the other way round";
  }
}

TEST_F(DivergentRanges, ComparesOnlyTheNamedNatives) {
  EXPECT_EQ(Found({}, {0, 9, {}, {3}}, {"GET_CHAR_HEALTH"}), "");
  // Frame 5 differs only by a wait, which the filter passes over; frame 3 differs in the named
  // native itself.
  EXPECT_EQ(Found({}, {0, 9, {{3, 1}}, {5}}, {"GET_CHAR_HEALTH"}), "3-3");
}

// A native's name spelt with an escape is read by the JSON library as the
// same name, beside the same line spelt plainly in the other trace.
TEST_F(DivergentRanges, ANameSpeltWithAnEscapeIsTheSameName) {
  auto escaped = [](std::string text) {
    // `at` stays on the replaced text, but the escaped spelling no longer holds the searched name,
    // so the next search moves on and the loop ends. 15 is the length of the plain name.
    for (std::size_t at = 0; (at = text.find("GET_CHAR_HEALTH", at)) != std::string::npos;) {
      text.replace(at, 15, "GET_CHAR_\\u0048EALTH");
    }
    return text;
  };
  EXPECT_EQ(FoundIn(Text({}), escaped(Text({}))), "");
  EXPECT_EQ(FoundIn(Text({}), escaped(Text({0, 9, {{3, 1}}, {5}})), {"GET_CHAR_HEALTH"}), "3-3");
  EXPECT_EQ(FoundIn(escaped(Text({0, 9, {}, {5}})), Text({}), {"GET_CHAR_HEALTH"}), "");
}

TEST_F(DivergentRanges, StopsAtTheMostRangesAskedFor) {
  const Trace b{0, 9, {{1, 1}, {3, 1}, {5, 1}}, {}};
  // The third stretch, frame 5, is not listed and shows only as "more". With a bound of exactly
  // three, the next line expects no "more".
  EXPECT_EQ(Found({}, b, {}, 2), "1-1 3-3 more");
  EXPECT_EQ(Found({}, b, {}, 3), "1-1 3-3 5-5");
  EXPECT_EQ(Found({}, {0, 9, {{1, 1}, {2, 1}}, {}}, {}, 1), "1-2")
      << "a range grows past the bound";
}

TEST_F(DivergentRanges, ALineThatIsNoEventNamesFileAndLine) {
  std::string broken = Text({});
  broken.insert(broken.find("\n") + 1, "{\"frame\":0,\"event\":\n");
  std::filesystem::create_directories(folder_.path());
  std::ofstream(folder_.path() / "a.jsonl") << Text({});
  std::ofstream(folder_.path() / "b.jsonl") << broken;
  try {
    sim::FindDivergentRanges(folder_.path() / "a.jsonl", folder_.path() / "b.jsonl", {}, 10);
    ADD_FAILURE() << "a broken line read as an event";
  } catch (const sim::TraceReadError& error) {
    EXPECT_THAT(error.what(),
                HasSubstr((folder_.path() / "b.jsonl").string() + ":2: not a trace event"));
  }
}

}  // namespace
