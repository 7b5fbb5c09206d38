// The fast look at a trace line agrees with the JSON library wherever it
// answers: it never takes a line the library refuses, and it reads the same
// frame, kind and name; it answers for the lines the trace writer writes.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>

#include "sim/diff/EventFacts.h"
#include "sim/diff/PlainEvent.h"
#include "sim/diff/TraceDiff.h"
#include "sim/trace/TraceReader.h"
#include "tests/support/TestFolder.h"

namespace {

struct LineCase {
  const char* line;
  bool plain;  // the fast look answers for it
};

std::string Text(const std::optional<std::string_view>& text) {
  return text ? std::string(*text) : "none";
}

TEST(PlainEvent, AgreesWithTheJsonLibraryOnEveryLineItReads) {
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
    const std::optional<sim::PlainEvent> plain = sim::ReadPlainEvent(c.line);
    EXPECT_EQ(plain.has_value(), c.plain) << c.line;
    if (!plain) {
      continue;
    }
    // Where the fast look answers, the library reads the same line the same way.
    sim::EventFacts facts;
    ASSERT_NO_THROW(facts = sim::ReadEventFacts(c.line)) << c.line;
    EXPECT_EQ(Text(plain->kind), facts.kind) << c.line;
    if (facts.kind != "header") {
      EXPECT_EQ(plain->frame, facts.frame) << c.line;
    }
    if (facts.kind == "native") {
      EXPECT_EQ(Text(plain->name), facts.name.value_or("none")) << c.line;
    }
  }
}

TEST(PlainEvent, ReadsAFieldOfAnotherTypeAsAbsent) {
  const std::optional<sim::PlainEvent> event =
      sim::ReadPlainEvent(R"({"frame":-1,"event":"native","name":[1],"x":{"frame":2}})");
  ASSERT_TRUE(event.has_value());
  EXPECT_FALSE(event->frame.has_value());
  EXPECT_FALSE(event->name.has_value());
  EXPECT_EQ(Text(event->kind), "native");
  EXPECT_THROW(sim::ReadEventFacts(R"({"frame":-1,"event":"native"})"), std::invalid_argument);
}

TEST(PlainEvent, LeavesDeepNestingToTheLibrary) {
  const std::string deep = std::string(R"({"frame":1,"event":"wait","x":)") +
                           std::string(100, '[') + std::string(100, ']') + "}";
  const std::string shallow = std::string(R"({"frame":1,"event":"wait","x":)") +
                              std::string(20, '[') + std::string(20, ']') + "}";
  EXPECT_FALSE(sim::ReadPlainEvent(deep).has_value());
  EXPECT_TRUE(sim::ReadPlainEvent(shallow).has_value());
}

// Equal lines are compared as bytes, but each is still checked as a trace event.
TEST(PlainEvent, ABrokenLineAlikeInBothTracesIsStillNamed) {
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
      ADD_FAILURE() << broken << ": no error";
    } catch (const sim::TraceReadError& error) {
      EXPECT_THAT(error.what(),
                  ::testing::HasSubstr(std::string("a.jsonl:3: not a trace event: ") + reason))
          << broken;
    }
  }
}

}  // namespace
