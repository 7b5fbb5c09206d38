// The fast look at a trace line agrees with the full scanner wherever it
// answers: it never takes a line the scanner refuses, and it notes the same
// frame, kind and name; it answers for the lines the trace writer writes.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sim/trace/TraceLineCheck.h"
#include "sim/trace/WrittenLineCheck.h"

namespace {

struct LineCase {
  const char* line;
  bool plain;  // the fast look answers for it
};

std::string Text(const std::optional<std::string_view>& text) {
  return text ? std::string(*text) : "none";
}

void ExpectSameFacts(const sim::TraceLineCheck& fast, const sim::TraceLineCheck& full,
                     const std::string& line) {
  EXPECT_EQ(full.problem, "") << line;
  EXPECT_FALSE(full.escaped) << line;
  EXPECT_EQ(Text(fast.kind), Text(full.kind)) << line;
  EXPECT_EQ(Text(fast.name), Text(full.name)) << line;
  EXPECT_EQ(fast.frame, full.frame) << line;
}

TEST(WrittenLineCheck, AgreesWithTheFullScannerOnEveryLineItReads) {
  const LineCase cases[] = {
      // As the writer writes them.
      {R"({"frame":7,"event":"native","name":"DRAW_RECT","hash":"0xdd2bfc77","slots":["0x3d1a485d"],"args":[0.037666667,-1e-05,95,true,false,null,{"out":1.5E+3}],"result":null})",
       true},
      {R"({"frame":0,"event":"frame","view":{"position":[0,-5,1]},"filter":"a\"b\\c\/d\n"})", true},
      {R"({"event":"header","format":"halvenor-trace","version":"1.0","frames":2})", true},
      {R"({"frame":18446744073709551,"event":"wait","ms":0})", true},
      {R"({"frame":1,"event":"native","name":null,"hash":"0x00000001"})", true},
      // Duplicated fields: the last one counts, as in the library's reading.
      {R"({"frame":1,"event":"key","frame":2,"code":9})", true},
      {R"({"frame":1,"event":"key","frame":"x","frame":3})", true},
      {R"({"frame":1,"event":"native","name":"A","name":5})", true},
      // Well-formed, but left to the library.
      {R"({ "frame":1,"event":"wait"})", false},
      {R"({"frame":1,"event":"wait","s":"\u0041"})", false},
      {R"({"fr\u0061me":1,"event":"wait"})", false},
      {R"({"a\"b":1,"frame":1,"event":"wait"})", false},
      {R"({"frame":1,"event":"wait","s":"é"})", false},
      {R"({"frame":1,"event":"nat\nive"})", false},
      {R"({"frame":12345678901234567890,"event":"wait"})", false},
      {R"({"frame":1,"event":"wait","x":1e400})", false},
      {"{\"frame\":1,\"event\":\"wait\"}\r", false},
      // Not JSON, or no trace event: the library names what is wrong.
      {R"({"frame":1,"event":"native","name":"DRAW_RECT")", false},
      {R"({"frame":1,"event":"native","args":[1,]})", false},
      {R"({"frame":1,"event":"native","args":[1 2]})", false},
      {R"({"frame":1,"event":"native",})", false},
      {R"({"frame":1,"event":"native"}})", false},
      {R"({"frame":1,"event":"native"}x)", false},
      {R"({"frame":01,"event":"wait"})", false},
      {R"({"frame":1,"event":"wait","x":-})", false},
      {R"({"frame":1,"event":"wait","x":1.})", false},
      {R"({"frame":1,"event":"wait","x":.5})", false},
      {R"({"frame":1,"event":"wait","x":1e})", false},
      {R"({"frame":1,"event":"wait","x":tru})", false},
      {R"({"frame":1,"event":"wait","x":"a\qb"})", false},
      {"{\"frame\":1,\"event\":\"wait\",\"x\":\"a\tb\"}", false},
      {R"({"frame":1,"event":"wait","x":"open})", false},
      {R"({"frame":1,"event":"wait",1:2})", false},
      {R"([1,2])", false},
      {"", false},
  };
  for (const LineCase& c : cases) {
    const std::optional<sim::TraceLineCheck> fast = sim::CheckWrittenLine(c.line);
    EXPECT_EQ(fast.has_value(), c.plain) << c.line;
    if (fast) {
      ExpectSameFacts(*fast, sim::CheckAnyTraceLine(c.line), c.line);
    }
  }
}

TEST(WrittenLineCheck, NotesAFieldOfAnotherTypeAsAbsent) {
  const std::optional<sim::TraceLineCheck> check =
      sim::CheckWrittenLine(R"({"frame":-1,"event":"native","name":[1],"x":{"frame":2}})");
  ASSERT_TRUE(check.has_value());
  EXPECT_FALSE(check->frame.has_value());
  EXPECT_FALSE(check->name.has_value());
  EXPECT_EQ(Text(check->kind), "native");
}

// The full scanner refuses a line one level deeper than the bound, an empty
// innermost container included: the fast look never takes it.
TEST(WrittenLineCheck, TakesNoLineDeeperThanTheBound) {
  for (const char* innermost : {"[]", "{}", "[1]", "{\"a\":1}"}) {
    for (int depth = sim::maxTraceLineDepth - 1; depth <= sim::maxTraceLineDepth + 1; ++depth) {
      // The event's object, depth - 2 arrays, and the innermost container.
      const std::string line = std::string(R"({"frame":1,"event":"wait","x":)") +
                               std::string(depth - 2, '[') + innermost +
                               std::string(depth - 2, ']') + "}";
      const bool sound = sim::CheckAnyTraceLine(line).problem.empty();
      EXPECT_EQ(sound, depth <= sim::maxTraceLineDepth) << line;
      EXPECT_EQ(sim::CheckWrittenLine(line).has_value(), sound) << line;
    }
  }
}

}  // namespace
