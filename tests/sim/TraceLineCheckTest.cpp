// The check every trace line passes before anything parses it: one JSON
// object exactly as the JSON library reads it, nothing before or after it, a
// bounded depth, and the top-level "frame", "event" and "name" its readers need.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "sim/trace/TraceLineCheck.h"

namespace {

using ::testing::HasSubstr;

// Holds CheckTraceLine to two standards: tables of hand-made lines with the answer each must get,
// and the JSON library itself as judge of random damage to sound lines. For the second,
// LibraryDepth runs the library's parser and measures nesting, and LibraryReadsAsALine adds the
// rules the library does not enforce. The mutation test then asks for the same verdict from
// CheckTraceLine and CheckAnyTraceLine, and for the same notes from both. The last table fixes
// what those notes hold for repeated, nested, mistyped and escaped members.
std::string Nested(int depth) {
  // The object is the first level, so depth - 1 brackets follow and depth must be at least 1. The
  // text before the brackets is 35 bytes long: at depth 17 the sixteenth bracket, which opens
  // level 17, is byte 51, the column the table expects.
  return "{\"frame\":0,\"event\":\"native\",\"args\":" + std::string(depth - 1, '[') +
         std::string(depth - 1, ']') + "}";
}

// A line nested 30,000 deep must be refused at the same column 51 as one nested 17 deep, so the
// scan has to stop at the first bracket too many. Literals with a NUL inside carry the s suffix,
// since a plain literal would be cut at that byte.
TEST(TraceLineCheck, RefusesWhatTheLibraryRefusesAndWhatItWouldReadPastOrRecurseOn) {
  using namespace std::string_literals;
  struct Case {
    std::string line;
    std::string problem;  // empty when sound
    // Counted from 1, and one past the end when the line is cut short: {"a":1 has six bytes and is
    // refused at 7. Zero, the default, leaves the column unchecked.
    std::size_t column = 0;
  } cases[] = {
      {R"({"frame":3,"event":"frame","time_scale":0.1,"filter":null})", ""},
      {R"({ "a" : [ 1 , -0 , 2.5e-3 , 1E+2 , true , false , null , "" , {} , [] ] })", ""},
      {R"({"s":"\" \\ \/ \b \f \n \r \t \u00e9 \ud83d\ude00 é 😀 \u0000"})", ""},
      {Nested(sim::maxTraceLineDepth), ""},
      {Nested(sim::maxTraceLineDepth + 1), "nested deeper than the 16 levels", 51},
      {Nested(30'000), "nested deeper than the 16 levels", 51},
      {"", "not a JSON object"},
      {" {}", "not a JSON object", 1},
      {"[1,2]", "not a JSON object", 1},
      {"{}\0garbage"s, "a byte after the line's JSON object", 3},
      {"{} ", "a byte after the line's JSON object", 3},
      {"{}}", "a byte after the line's JSON object", 3},
      {R"({"a":NaN})", "not JSON: not a JSON value", 6},
      {R"({"a":nan})", "not JSON: not a JSON value", 6},
      {R"({"a":1)", "not JSON: the line ends before its JSON does", 7},
      {R"({"a" 1})", "not JSON: expected ':'", 6},
      {R"({"a":1,})", "not JSON: expected a member's name", 8},
      {R"({"a":[1 2]})", "not JSON: expected ',' or ']'", 9},
      {R"({"a":01})", "not JSON: expected ',' or '}'", 7},
      {R"({"a":1.})", "not JSON: a number without digits after its point", 8},
      {R"({"a":1e})", "not JSON: a number without digits in its exponent", 8},
      {R"({"a":-})", "not JSON: not a JSON value", 7},
      {R"({"a":1e309})", "not JSON: a number too large for a double", 11},
      {R"({"a":-1e400})", "not JSON: a number too large for a double", 12},
      {"{\"a\":" + std::string(310, '9') + "}", "not JSON: a number too large", 316},
      {R"({"a":1e-400,"b":1.7976931348623157e308,"c":18446744073709551616})", ""},
      {"{\"a\":\"\0\"}"s, "not JSON: a control byte in a string", 7},
      {"{\"a\":\"\t\"}", "not JSON: a control byte in a string", 7},
      {R"({"a":"\x"})", "not JSON: an escape JSON does not have", 8},
      {R"({"a":"\u12g4"})", "not JSON: \\u without four hex digits", 9},
      {R"({"a":"\ud83d"})", "not JSON: a high surrogate escape without a low one", 13},
      {R"({"a":"\ud83d\u0041"})", "not JSON: a high surrogate escape without a low one", 19},
      {R"({"a":"\ude00"})", "not JSON: a low surrogate escape without a high one", 13},
      {"{\"a\":\"\xff\"}", "not JSON: invalid UTF-8 in a string", 7},
      {"{\"a\":\"\xc0\xaf\"}", "not JSON: invalid UTF-8 in a string", 7},          // overlong '/'
      {"{\"a\":\"\xe0\x80\xaf\"}", "not JSON: invalid UTF-8 in a string", 8},      // overlong
      {"{\"a\":\"\xed\xa0\x80\"}", "not JSON: invalid UTF-8 in a string", 8},      // a surrogate
      {"{\"a\":\"\xf4\x90\x80\x80\"}", "not JSON: invalid UTF-8 in a string", 8},  // past U+10FFFF
      {"{\"a\":\"\xe2\x82\"}", "not JSON: invalid UTF-8 in a string", 9},          // cut short
      {"{\"a\":\"x", "not JSON: the line ends inside a string", 8},
  };
  for (const Case& c : cases) {
    sim::TraceLineCheck check = sim::CheckTraceLine(c.line);
    // A sound line has no column to compare, so the loop goes on to the next case.
    if (c.problem.empty()) {
      EXPECT_EQ(check.problem, "") << c.line.substr(0, 80);
      continue;
    }
    // The table may give just part of the message. The failure text is cut to 80 bytes because the
    // deepest line is some 60,000 bytes long.
    EXPECT_THAT(std::string(check.problem), HasSubstr(c.problem)) << c.line.substr(0, 80);
    if (c.column != 0) {
      EXPECT_EQ(check.column, c.column) << c.line.substr(0, 80);
    }
  }
}

// The deepest nesting of a line the library reads, or -1.
int LibraryDepth(const std::string& line) {
  // The callbacks return true to let the parser go on; parse_error returns false, which ends the
  // parse. Only objects and arrays change the depth, so a bare number or string leaves deepest at
  // 0.
  struct Depth : nlohmann::json_sax<nlohmann::json> {
    int depth = 0;
    int deepest = 0;
    bool null() override { return true; }
    bool boolean(bool) override { return true; }
    bool number_integer(number_integer_t) override { return true; }
    bool number_unsigned(number_unsigned_t) override { return true; }
    bool number_float(number_float_t, const string_t&) override { return true; }
    bool string(string_t&) override { return true; }
    bool binary(binary_t&) override { return true; }
    bool start_object(std::size_t) override { return Open(); }
    bool key(string_t&) override { return true; }
    bool end_object() override { return --depth, true; }
    bool start_array(std::size_t) override { return Open(); }
    bool end_array() override { return --depth, true; }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
      return false;
    }
    bool Open() {
      // Counts the new level before comparing: [[]] raises depth to 1 and then 2, and deepest
      // stays 2 when the closing brackets bring depth back to 0.
      deepest = std::max(deepest, ++depth);
      return true;
    }
  } sax;
  return nlohmann::json::sax_parse(line, &sax) ? sax.deepest : -1;
}

// Sound exactly when the library reads the line as one object and no byte is
// left over; the library stops at a NUL byte and passes over trailing spaces.
bool LibraryReadsAsALine(const std::string& line) {
  const int depth = LibraryDepth(line);
  // Depth above 0 rules out both a failed parse (-1) and a bare value (0), and as it is tested
  // first, front and back are not called on an empty line. The brace tests refuse arrays and
  // spaces at either end, which the library accepts.
  return depth > 0 && depth <= sim::maxTraceLineDepth && line.front() == '{' &&
         line.back() == '}' && line.find('\0') == std::string::npos;
}

TEST(TraceLineCheck, AgreesWithTheLibraryOnLinesMutatedAtRandom) {
  const std::vector<std::string> seeds = {
      R"({"frame":30,"event":"native","name":"DRAW_SPRITE","hash":"0x1fec16b0","slots":["0x00004001","0x3dd9e83e"],"args":[16385,0.1064,-1,1e-05,{"out":null}],"result":null})",
      R"({"frame":301,"event":"frame","time_scale":0.169,"filter":"cabaret","view":{"position":[0,-5,1],"rotation":[0,0,0]},"hud_hidden":true})",
      "{\"a\":\"\\ud83d\\ude00 \xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80 \\u00e9\",\"b\":[[[]]]}",
  };
  using namespace std::string_literals;
  // Bytes that make near misses likely: JSON's punctuation, the letters of its words and escapes,
  // control bytes, and UTF-8 lead and continuation bytes at the ends of their ranges. Both halves
  // are std::string literals, so the NUL that opens the second is kept.
  const std::string alphabet =
      "{}[],:\"\\/0123456789eE+-.tfnrulsa u\t\r"s +
      "\0\x1f\x7f\x80\x9f\xa0\xbf\xc0\xc1\xc2\xdf\xe0\xed\xef\xf0\xf4\xf5\xff"s;
  // A fixed seed, with the generator used directly and not through a distribution, gives the same
  // lines on each run, so a failure can be repeated.
  std::mt19937 random(20261231);
  int sound = 0;
  for (int round = 0; round < 40'000; ++round) {
    std::string line = seeds[random() % seeds.size()];
    // One to three edits. The test for an empty line matters because the position is taken modulo
    // the size.
    for (unsigned edits = 1 + random() % 3; edits > 0 && !line.empty(); --edits) {
      const std::size_t at = random() % line.size();
      const char byte = alphabet[random() % alphabet.size()];
      switch (random() % 3) {
        case 0:
          line[at] = byte;
          break;
        case 1:
          // The position lies inside the line, so an insertion goes before an existing byte and
          // does not append after the last one.
          line.insert(line.begin() + static_cast<std::ptrdiff_t>(at), byte);
          break;
        default:
          line.erase(at, 1);
      }
    }
    const bool library = !line.empty() && LibraryReadsAsALine(line);
    const sim::TraceLineCheck check = sim::CheckTraceLine(line);
    // Must agree in both directions: refusing a line the library reads fails as surely as passing
    // one it refuses.
    ASSERT_EQ(check.problem.empty(), library) << line;
    // The fast look, where it answers, notes what the full scanner notes.
    const sim::TraceLineCheck full = sim::CheckAnyTraceLine(line);
    ASSERT_EQ(full.problem.empty(), library) << line;
    // The notes are compared on refused lines too, so both scans must leave the same fields set
    // when they stop.
    ASSERT_EQ(check.frame, full.frame) << line;
    ASSERT_EQ(check.kind, full.kind) << line;
    ASSERT_EQ(check.name, full.name) << line;
    ASSERT_EQ(check.escaped, full.escaped) << line;
    // Counts the lines the library reads. Of 40,000 rounds, more than 4,000 must be sound and more
    // than 4,000 refused, or the comparison would say little about one of the two verdicts.
    sound += library ? 1 : 0;
  }
  // Both sides of the comparison are met often.
  EXPECT_GT(sound, 4'000);
  EXPECT_LT(sound, 36'000);
}

TEST(TraceLineCheck, NotesTheTopLevelFrameKindAndName) {
  struct Case {
    const char* line;
    // Set for an unsigned integer that fits 64 bits: 18446744073709551615 is kept, while one more,
    // -1, 1.0 and "1" leave it empty. Of repeated members the last counts, even when its type is
    // wrong: a name "A" followed by 2 gives no name.
    std::optional<std::uint64_t> frame;
    std::optional<std::string_view> kind;
    std::optional<std::string_view> name;
    // True when a top-level key, or the value of event or name, is spelled with an escape. The
    // other three notes are then empty, even a frame already read. An escape in the value of
    // another member, such as "s", does not count.
    bool escaped;
  } cases[] = {
      {R"({"frame":2399,"event":"frame","view":{"frame":7}})", 2399, "frame", {}, false},
      {R"({"frame":1,"event":"native","name":"DRAW_RECT","args":[{"name":"x"}]})", 1, "native",
       "DRAW_RECT", false},
      {R"({ "frame" : 1 , "event" : "native" , "name" : "DRAW_RECT" })", 1, "native", "DRAW_RECT",
       false},
      {R"({"frame":1,"event":"native","name":null,"s":"\u00e9"})", 1, "native", {}, false},
      {R"({"frame":18446744073709551615,"event":"native"})",
       18446744073709551615u,
       "native",
       {},
       false},
      {R"({"frame":18446744073709551616,"event":"frame"})", std::nullopt, "frame", {}, false},
      {R"({"frame":-1,"event":"frame"})", std::nullopt, "frame", {}, false},
      {R"({"frame":1.0,"event":"frame"})", std::nullopt, "frame", {}, false},
      {R"({"frame":"1","event":"frame"})", std::nullopt, "frame", {}, false},
      {R"({"frame":1,"event":"frame","frame":2,"event":"wait","name":"A","name":2})",
       2,
       "wait",
       {},
       false},
      {R"({"event":{"event":"frame"},"frame":[1]})", std::nullopt, std::nullopt, {}, false},
      {R"({"frame":1,"event":"fr\u0061me"})", std::nullopt, std::nullopt, {}, true},
      {R"({"frame":1,"event":"native","name":"DRAW\/RECT"})", std::nullopt, std::nullopt, {}, true},
      {R"({"fr\u0061me":1,"event":"frame"})", std::nullopt, std::nullopt, {}, true},
  };
  for (const Case& c : cases) {
    // Both entry points must give the same notes, whichever of them a reader goes through.
    for (const sim::TraceLineCheck& check :
         {sim::CheckTraceLine(c.line), sim::CheckAnyTraceLine(c.line)}) {
      EXPECT_EQ(check.problem, "") << c.line;
      EXPECT_EQ(check.frame, c.frame) << c.line;
      EXPECT_EQ(check.kind, c.kind) << c.line;
      EXPECT_EQ(check.name, c.name) << c.line;
      EXPECT_EQ(check.escaped, c.escaped) << c.line;
    }
  }
}

}  // namespace
