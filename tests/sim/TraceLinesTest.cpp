// The trace's encoding of each event, the trace file that appears only when
// whole, and the trace written on threads of its own.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <random>
#include <string_view>
#include <variant>
#include <vector>

#include "sim/trace/ShortestFloat.h"
#include "sim/trace/TraceFile.h"
#include "sim/trace/TraceLines.h"
#include "sim/trace/TraceRecorder.h"
#include "tests/sim/JsonTraceLines.h"
#include "tests/support/TestFolder.h"

namespace {

using nlohmann::json;

// Checks the trace's writers against independent ones: floats against std::to_chars, and event and
// frame lines against JsonTraceLine, which builds them with the JSON library. A few lines are also
// spelled out in full, so that the format itself is fixed. EdgeWords and EdgeTexts supply awkward
// values, CallWith and EdgeEvents spread them over the events, and the recorder tests use the same
// events again. The file tests follow a trace from its temporary name to Commit, or to its removal
// without one. The last tests require TraceRecorder to produce the bytes that a TraceFile filled
// on one thread produces.
struct FloatCase {
  float value;
  const char* text;
};

// 16777217 is 2^24 + 1, which a float cannot hold; the literal is already rounded to 16777216
// before the writer sees it.
TEST(TraceLines, FloatsAreTheShortestTextThatReadsBack) {
  const FloatCase cases[] = {
      {0.1f, "0.1"},
      {100.0f, "100"},
      {-1000.0f, "-1000"},
      {0.00304f, "0.00304"},
      {0.0047f, "0.0047"},
      {-0.041f, "-0.041"},
      {1.0f / 3.0f, "0.33333334"},
      {16777217.0f, "16777216"},
      {-0.0f, "-0"},
      {1e-45f, "1e-45"},
      {3.4028235e38f, "3.4028235e+38"},
  };
  for (const FloatCase& c : cases) {
    char written[sim::maxFloatChars];
    std::string text(written, sim::PutShortestFloat(written, c.value));
    EXPECT_EQ(text, c.text);
    float back = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), back);
    // Compares bits because -0 equals 0 as a float, so a lost sign would pass an ordinary
    // comparison.
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(c.value)) << text;
  }
}

std::string StandardShortest(float value) {
  char text[32];
  // Without a format argument to_chars picks the shortest text that reads back, and fixed notation
  // on a tie. It writes no terminating NUL, so the string is built from the returned end pointer.
  return std::string(text, std::to_chars(text, text + sizeof text, value).ptr);
}

::testing::AssertionResult WritesStandardShortest(std::uint32_t bits) {
  // Takes the bit pattern, not a float, so that callers can name NaNs and both zeros exactly, and
  // a failure can print the pattern to try again.
  auto value = std::bit_cast<float>(bits);
  std::string expected = StandardShortest(value);
  char text[sim::maxFloatChars];
  std::string written(text, sim::PutShortestFloat(text, value));
  if (written == expected) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << std::hex << "bits 0x" << bits << ": " << written
                                       << " where the standard library writes " << expected;
}

// Every exponent at the ends of its mantissas and beside a power of two, whole
// numbers about the change from fixed to scientific, powers of ten and their
// neighbours, and a spread of all bit patterns.
TEST(ShortestFloat, WritesWhatTheStandardLibraryWrites) {
  for (std::uint32_t sign : {0u, 0x80000000u}) {
    // Exponent 0 gives the zeros and subnormals, 255 the infinities and NaNs. As an example, sign
    // 0, exponent 127 and mantissa 0 make 0x3f800000, which is 1.
    for (std::uint32_t exponent = 0; exponent < 256; ++exponent) {
      for (std::uint32_t mantissa : {0u, 1u, 2u, 3u, 0x400000u, 0x7ffffdu, 0x7ffffeu, 0x7fffffu}) {
        ASSERT_TRUE(WritesStandardShortest(sign | exponent << 23 | mantissa));
      }
    }
  }
  // Whole numbers of this size are exact in a float. The range spans the change of notation: 10000
  // ties with 1e+04 and stays fixed, while 100000 is longer than 1e+05 and turns scientific.
  for (int whole = -200000; whole <= 200000; ++whole) {
    ASSERT_TRUE(WritesStandardShortest(std::bit_cast<std::uint32_t>(static_cast<float>(whole))));
  }
  for (float power = 1e-38f; power < 1e38f; power *= 10.0f) {
    auto bits = std::bit_cast<std::uint32_t>(power);
    // Seven patterns, from three below the power to three above. The neighbours also make up for
    // the rounding that repeated multiplication by 10 gathers.
    for (std::uint32_t near = bits - 3; near != bits + 4; ++near) {
      ASSERT_TRUE(WritesStandardShortest(near));
    }
  }
  // About a million patterns. The counter has 64 bits because the limit, 2^32, does not fit in 32;
  // a narrower one would wrap round and the loop would not end.
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); bits += 4099) {
    ASSERT_TRUE(WritesStandardShortest(static_cast<std::uint32_t>(bits)));
  }
}

// All 2^32 floats: minutes of work, run by hand after a change to the writer
// (--gtest_also_run_disabled_tests --gtest_filter='*EveryFloat*').
TEST(ShortestFloat, DISABLED_EveryFloatIsWhatTheStandardLibraryWrites) {
  for (std::uint64_t bits = 0; bits < (std::uint64_t{1} << 32); ++bits) {
    ASSERT_TRUE(WritesStandardShortest(static_cast<std::uint32_t>(bits)));
  }
}

// The name must be one that FindNative knows, since its result is dereferenced at once. Callers
// store the address of the returned entry in their events, so it has to be a reference and not a
// copy.
const sim::NativeInfo& Info(std::string_view name) {
  return *sim::FindNative(sim::HashNativeName(name));
}

// A slot holding a plain value: no word written back through it and no text.
sim::SlotRecord Word(std::uint32_t word) {
  return {word, std::nullopt, {}};
}

TEST(TraceLines, NativeCallsShowSlotsAndDecodedArguments) {
  // The result is left out and the error is empty. The line shows the first as "result":null and
  // has no "error" member for the second.
  sim::NativeEvent rect{3, Info("DRAW_RECT").hash, &Info("DRAW_RECT"), {}, std::nullopt, {}};
  for (std::uint32_t word : {std::bit_cast<std::uint32_t>(0.5f), std::bit_cast<std::uint32_t>(0.1f),
                             std::bit_cast<std::uint32_t>(2.0f),
                             std::bit_cast<std::uint32_t>(0.0047f), 0xffffffffu, 175u, 100u, 50u}) {
    rect.slots.push_back(Word(word));
  }
  // The slots show the raw words in hex, the arguments the same words read by the kind the
  // catalogue gives them: 0x3f000000 becomes 0.5 and 0xffffffff becomes -1.
  EXPECT_EQ(sim::TraceLine(rect),
            R"({"frame":3,"event":"native","name":"DRAW_RECT","hash":"0xdd2bfc77",)"
            R"("slots":["0x3f000000","0x3dcccccd","0x40000000","0x3b9a0275","0xffffffff",)"
            R"("0x000000af","0x00000064","0x00000032"],)"
            R"("args":[0.5,0.1,2,0.0047,-1,175,100,50],"result":null})");
}

TEST(TraceLines, TextsOutArgumentsResultsAndErrors) {
  const sim::NativeInfo& texture = Info("GET_TEXTURE");
  // A text slot shows "text" in place of its word, and the string itself appears among the
  // arguments. The plain words are decoded: 0x3000 is 12288 and the result 0x4000 is 16384.
  sim::NativeEvent get{
      0, texture.hash, &texture, {Word(0x3000), {0x0804a000u, {}, "RADAR_LEVEL"}}, 0x4000u, {}};
  EXPECT_EQ(sim::TraceLine(get),
            R"({"frame":0,"event":"native","name":"GET_TEXTURE","hash":"0x6dc9c895",)"
            R"("slots":["0x00003000","text"],"args":[12288,"RADAR_LEVEL"],"result":16384})");

  const sim::NativeInfo& ground = Info("GET_GROUND_Z_FOR_3D_COORD");
  // The last slot is an out-argument that nothing was written to, so its slot reads "out" and its
  // argument {"out":null}.
  sim::NativeEvent unwritten{7,
                             ground.hash,
                             &ground,
                             {Word(std::bit_cast<std::uint32_t>(-12.5f)),
                              Word(0),
                              Word(std::bit_cast<std::uint32_t>(1000.0f)),
                              {0xffffd000u, {}, {}}},
                             std::nullopt,
                             "no ground"};
  json line = json::parse(sim::TraceLine(unwritten));
  EXPECT_EQ(line["slots"][3], "out");
  EXPECT_EQ(line["args"], json::parse(R"([-12.5,0,1000,{"out":null}])"));
  EXPECT_EQ(line["error"], "no ground");

  const sim::NativeInfo& armour = Info("GET_CHAR_ARMOUR");
  // The word written back is read as signed: 0xfffffff6 is -10.
  sim::NativeEvent negative{
      1, armour.hash, &armour, {Word(0x1000), {0xffffd000u, 0xfffffff6u, {}}}, std::nullopt, {}};
  EXPECT_EQ(json::parse(sim::TraceLine(negative))["args"][1], json::parse(R"({"out":-10})"));

  // Unsigned results stay unsigned however large; bools read the lowest byte only.
  const sim::NativeInfo& timer = Info("TIMERA");
  // 0x80000000 would be negative if read as signed; the timer's result must come out as
  // 2147483648.
  sim::NativeEvent late{2, timer.hash, &timer, {}, 0x80000000u, {}};
  EXPECT_EQ(json::parse(sim::TraceLine(late))["result"], 2147483648u);
  const sim::NativeInfo& exists = Info("DOES_CAM_EXIST");
  // The upper three bytes are filler that the reading must ignore: the lowest byte of 0xcccccc01
  // is 1, hence true.
  sim::NativeEvent yes{2, exists.hash, &exists, {Word(0x2000)}, 0xcccccc01u, {}};
  EXPECT_EQ(json::parse(sim::TraceLine(yes))["result"], true);
}

TEST(TraceLines, UnknownNativesKeepTheirHashAndWords) {
  // Without a catalogue entry there are no kinds to decode by, so name and args are null, while
  // the hash and raw words remain in the line.
  sim::NativeEvent unknown{
      5, 0x12345678u, nullptr, {Word(1), Word(0xdeadbeef)}, std::nullopt, "unknown native"};
  EXPECT_EQ(sim::TraceLine(unknown),
            R"({"frame":5,"event":"native","name":null,"hash":"0x12345678",)"
            R"("slots":["0x00000001","0xdeadbeef"],"args":null,"result":null,)"
            R"("error":"unknown native"})");
}

TEST(TraceLines, KeysWaitsAndFrames) {
  // A key is down when the state's top bit is set, which makes the 16-bit value negative: -32768
  // is down, 1 is not.
  EXPECT_EQ(sim::TraceLine(sim::Event{sim::KeyEvent{4, 0x73, -32768}}),
            R"({"frame":4,"event":"key","code":115,"down":true})");
  EXPECT_EQ(sim::TraceLine(sim::Event{sim::KeyEvent{4, 0x09, 1}}),
            R"({"frame":4,"event":"key","code":9,"down":false})");
  EXPECT_EQ(sim::TraceLine(sim::Event{sim::WaitEvent{4, 0}}),
            R"({"frame":4,"event":"wait","ms":0})");

  sim::FrameSnapshot snapshot;
  snapshot.frame = 9;
  snapshot.timeScale = 0.1f;
  snapshot.filter = "binocular";
  snapshot.scriptedCams = true;
  snapshot.viewPosition = {1.5f, -2.0f, 105.0f};
  snapshot.viewRotation = {-90.0f, 0.0f, 33.3f};
  snapshot.playerPosition = {1.0f, 2.0f, 3.0f};
  snapshot.health = 140;
  snapshot.armour = 100;
  snapshot.hudHidden = true;
  // The line carries the number of draws and not their contents, so two default ones of different
  // kinds are enough to give "draws":2.
  snapshot.draws = {sim::RectDraw{}, sim::SpriteDraw{}};
  snapshot.timerA = 4294967295u;
  snapshot.timerB = 12;
  EXPECT_EQ(sim::TraceLine(snapshot),
            R"({"frame":9,"event":"frame","time_scale":0.1,"filter":"binocular",)"
            R"("scripted_cams":true,"view":{"position":[1.5,-2,105],"rotation":[-90,0,33.3]},)"
            R"("player":{"position":[1,2,3],"health":140,"armour":100},"hud_hidden":true,)"
            R"("draws":2,"timer_a":4294967295,"timer_b":12})");
  // A frame without a filter still has the member, with null as its value.
  snapshot.filter.reset();
  EXPECT_TRUE(json::parse(sim::TraceLine(snapshot))["filter"].is_null());
}

// Words that reach every branch of the line's numbers: both ends of each
// integer kind, bools by their low byte only, negative zero, quiet, signalling
// and negative NaN, both infinities, the float extremes and the change from
// fixed to scientific.
const std::vector<std::uint32_t>& EdgeWords() {
  // Built once and returned by reference. 0x00000100 and 0xffffff00 are there for bools: neither
  // is zero, yet their low byte is, so they must read as false.
  static const std::vector<std::uint32_t> words = {0u,
                                                   1u,
                                                   0x7fffffffu,
                                                   0x80000000u,
                                                   0xffffffffu,
                                                   0xcccccc01u,
                                                   0x00000100u,
                                                   0xffffff00u,
                                                   0x7fc00000u,
                                                   0xffc00000u,
                                                   0x7f800001u,
                                                   0x7f800000u,
                                                   0xff800000u,
                                                   0x7f7fffffu,
                                                   0xff7fffffu,
                                                   0x00800000u,
                                                   0x807fffffu,
                                                   std::bit_cast<std::uint32_t>(0.1f),
                                                   std::bit_cast<std::uint32_t>(1e-5f),
                                                   std::bit_cast<std::uint32_t>(0.0001234f),
                                                   std::bit_cast<std::uint32_t>(123456792.0f),
                                                   std::bit_cast<std::uint32_t>(1e13f),
                                                   std::bit_cast<std::uint32_t>(1e14f),
                                                   std::bit_cast<std::uint32_t>(-0.0f)};
  return words;
}

// Texts to escape: quotes, backslashes, every short escape, other control
// bytes and DEL, well-formed UTF-8 of each length, and ill-formed sequences:
// stray and impossible bytes, overlong forms, surrogates, beyond U+10FFFF, and
// sequences cut short by another byte or by the end.
const std::vector<std::string>& EdgeTexts() {
  // The control bytes are given a length and the NUL is added separately, because a literal would
  // end at it. Two literals are split before A and B, which a hex escape would otherwise take as
  // further digits.
  static const std::vector<std::string> texts = {
      "",
      "RADAR_LEVEL",
      "say \"hi\" \\ there",
      std::string("\b\t\n\f\r\x01\x1f\x7f", 8) + std::string(1, '\0') + "end",
      "\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\xf4\x8f\xbf\xbf",
      "\x80\xbf\xc0\xc1\xf5\xff",
      "\xc0\x80\xe0\x80\x80\xf0\x80\x80\x80",
      "\xed\xa0\x80\xed\xbf\xbf",
      "\xf4\x90\x80\x80",
      "\xe2\x82",
      "\xe2\x82"
      "A\xf0\x9f\x98"
      "B\xc3",
      std::string(255, '\x9c'),
      std::string(255, '"'),
  };
  return texts;
}

// Builds one call from the variant number alone, so a failing case can be built again. The slot
// count may differ from the native's argument count: slots beyond the arguments stay plain words.
sim::NativeEvent CallWith(const sim::NativeInfo* info, std::uint32_t hash, std::size_t slots,
                          std::size_t variant) {
  const auto& words = EdgeWords();
  const auto& texts = EdgeTexts();
  sim::NativeEvent call{variant, hash, info, {}, std::nullopt, {}};
  for (std::size_t slot = 0; slot < slots; ++slot) {
    // Neighbouring slots take words three places apart. As variant runs through the whole list, a
    // given slot meets each word once.
    sim::SlotRecord record{words[(variant + 3 * slot) % words.size()], std::nullopt, {}};
    if (info != nullptr && slot < info->args.size()) {
      if (info->args[slot] == sim::ArgKind::Text) {
        record.text = texts[(variant + slot) % texts.size()];
      }
      // Variants divisible by 3 leave the out-argument unwritten, which covers the null case.
      if (sim::IsOut(info->args[slot]) && variant % 3 != 0) {
        record.written = words[(variant + 5 * slot + 1) % words.size()];
      }
    }
    call.slots.push_back(record);
  }
  // Variants 1, 5, 9 and so on have no result; variants 2, 7, 12 and so on carry an error text.
  // The two steps differ, so calls occur with both, with either and with neither.
  if (variant % 4 != 1) {
    call.result = words[(variant + 7) % words.size()];
  }
  if (variant % 5 == 2) {
    call.error = texts[variant % texts.size()];
  }
  return call;
}

// Every native of the catalogue with each edge word in each of its slots, with
// out-arguments written and not, results there and not, errors, texts, the
// wrong number of slots, and hashes the host does not know.
std::vector<sim::Event> EdgeEvents() {
  std::vector<sim::Event> events;
  for (std::size_t variant = 0; variant < EdgeWords().size(); ++variant) {
    for (const sim::NativeInfo& info : sim::NativeCatalogue()) {
      events.emplace_back(CallWith(&info, info.hash, info.args.size(), variant));
    }
    const sim::NativeInfo& rect = Info("DRAW_RECT");
    // Gives a native of eight arguments between 0 and 16 slots, so the writer meets calls with too
    // few and too many.
    events.emplace_back(CallWith(&rect, rect.hash, variant % 17, variant));
    // Here the entry is known but the event's hash is not the entry's, which shows whether the
    // line takes its hash from the event.
    events.emplace_back(CallWith(&rect, 0x12345678u, 8, variant));
    events.emplace_back(CallWith(nullptr, 0xdeadbeefu, variant % 17, variant));
  }
  // The middle frame number is 2^32, which would come out as 0 if it were cut to 32 bits.
  for (std::uint64_t frame :
       {std::uint64_t{0}, std::uint64_t{4294967296}, std::numeric_limits<std::uint64_t>::max()}) {
    for (int code :
         {0, 0x73, -1, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()}) {
      for (std::int16_t state : {std::int16_t{0}, std::int16_t{1}, std::int16_t{-1},
                                 std::int16_t{-32768}, std::int16_t{32767}}) {
        events.emplace_back(sim::KeyEvent{frame, code, state});
      }
    }
    for (std::uint32_t milliseconds : {0u, 1u, 4294967295u}) {
      events.emplace_back(sim::WaitEvent{frame, milliseconds});
    }
  }
  return events;
}

TEST(TraceLines, EveryKindOfEventIsWrittenAsTheJsonLibraryWritesIt) {
  for (const sim::Event& event : EdgeEvents()) {
    // Compares the text and not parsed values, so the order of members, spacing, escapes and
    // spelling of numbers must agree as well.
    ASSERT_EQ(sim::TraceLine(event), halvenor_test::JsonTraceLine(event));
  }
}

TEST(TraceLines, FramesAreWrittenAsTheJsonLibraryWritesThem) {
  const auto& words = EdgeWords();
  const auto& texts = EdgeTexts();
  // Reads a word's bits as a float, with NaNs and infinities among them. The index wraps, so the
  // offsets below may run past the end of the list.
  auto f = [&](std::size_t index) { return std::bit_cast<float>(words[index % words.size()]); };
  auto i = [&](std::size_t index) {
    return static_cast<std::int32_t>(words[index % words.size()]);
  };
  // Two rounds of the words are needed to reach the last text: variant 12 would choose it but is
  // divisible by 3 and has no filter, so it first appears at variant 25.
  for (std::size_t variant = 0; variant < 2 * words.size(); ++variant) {
    sim::FrameSnapshot snapshot;
    snapshot.frame = variant == 0 ? std::numeric_limits<std::uint64_t>::max() : variant;
    snapshot.timeScale = f(variant);
    if (variant % 3 != 0) {
      snapshot.filter = texts[variant % texts.size()];
    }
    snapshot.scriptedCams = variant % 2 == 0;
    snapshot.viewPosition = {f(variant + 1), f(variant + 2), f(variant + 3)};
    snapshot.viewRotation = {f(variant + 4), f(variant + 5), f(variant + 6)};
    snapshot.playerPosition = {f(variant + 7), f(variant + 8), f(variant + 9)};
    snapshot.health = i(variant + 10);
    snapshot.armour = i(variant + 11);
    snapshot.hudHidden = variant % 2 == 1;
    // Zero to three draws, as the line holds their count.
    snapshot.draws.resize(variant % 4, sim::RectDraw{});
    snapshot.timerA = words[(variant + 12) % words.size()];
    snapshot.timerB = words[(variant + 13) % words.size()];
    ASSERT_EQ(sim::TraceLine(snapshot), halvenor_test::JsonTraceLine(snapshot));
  }
}

// Every text of one and two bytes, three-byte texts from each lead byte on
// with the continuation bytes at the edges of their ranges, and random texts
// mostly of high bytes.
TEST(TraceLines, TextsAreEscapedAsTheJsonLibraryEscapesThem) {
  const sim::NativeInfo& filter = Info("SET_TIMECYCLE_MODIFIER");
  sim::NativeEvent call{1, filter.hash, &filter, {Word(0x1000)}, std::nullopt, {}};
  // Puts the text into the same call each time and compares both writers, so that a difference can
  // come from nothing but the text.
  auto check = [&](std::string text) {
    call.slots[0].text = std::move(text);
    sim::Event event{call};
    return sim::TraceLine(event) == halvenor_test::JsonTraceLine(event);
  };
  for (int first = 0; first < 256; ++first) {
    ASSERT_TRUE(check(std::string(1, static_cast<char>(first)))) << first;
    for (int second = 0; second < 256; ++second) {
      std::string text{static_cast<char>(first), static_cast<char>(second)};
      ASSERT_TRUE(check(text)) << first << " " << second;
    }
  }
  // The ends of the ranges a second byte may have: 0x80 to 0xbf in general, with 0x90, 0x8f, 0xa0
  // and 0x9f as the limits after the leads 0xf0, 0xf4, 0xe0 and 0xed.
  const unsigned char edges[] = {0x00, 0x41, 0x7f, 0x80, 0x8f, 0x90, 0x9f,
                                 0xa0, 0xbf, 0xc0, 0xc2, 0xe0, 0xf0, 0xff};
  for (int lead = 0xc0; lead < 256; ++lead) {
    for (unsigned char second : edges) {
      for (unsigned char third : edges) {
        // The closing 0x80 completes a sequence of four: f0 90 80 80 is U+10000. After a shorter
        // sequence it is a stray byte.
        std::string text{static_cast<char>(lead), static_cast<char>(second),
                         static_cast<char>(third), static_cast<char>(0x80)};
        ASSERT_TRUE(check(text)) << lead << " " << int{second} << " " << int{third};
      }
    }
  }
  std::mt19937 random(12);
  std::uniform_int_distribution<int> length(1, 24);
  std::uniform_int_distribution<int> byte(0, 511);
  for (int round = 0; round < 20000; ++round) {
    std::string text(static_cast<std::size_t>(length(random)), ' ');
    for (char& c : text) {
      int b = byte(random);
      // Half the draws give a byte of any value, the other half one from 0x80 up: 300 becomes 0x80
      // + 44, or 0xac. Three bytes in four are therefore high.
      c = static_cast<char>(b < 256 ? b : 0x80 + b % 0x80);
    }
    ASSERT_TRUE(check(text)) << round;
  }
}

class TraceFileTest : public ::testing::Test {
 protected:
  // Declared first because dir refers into it and path is built from dir; members are initialised
  // in the order they are declared.
  halvenor_test::TestFolder folder{"halvenor-trace"};
  const std::filesystem::path& dir = folder.path();
  std::filesystem::path path = dir / "trace.jsonl";
  void SetUp() override { std::filesystem::create_directories(dir); }
};

TEST_F(TraceFileTest, AppearsUnderItsNameOnlyWhenCommitted) {
  {
    sim::TraceFile trace(path);
    trace.WriteLine("{}");
    EXPECT_FALSE(std::filesystem::exists(path));
    trace.Commit();
  }
  EXPECT_FALSE(std::filesystem::exists(sim::TraceFile::TemporaryPath(path)));
  std::ifstream in(path);
  // The extra parentheses around the first argument keep this from being parsed as the declaration
  // of a function.
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "{}\n");
}

TEST_F(TraceFileTest, ARunThatFailsLeavesNoTraceNotEvenAnOldOne) {
  // The unnamed stream closes at the end of the statement, so the old trace is on disk before the
  // new one begins.
  std::ofstream(path) << "{\"frame\":0}\n";
  {
    // Leaves the block without Commit, as an exception in a run would; by the time the destructor
    // is done, both names must be gone.
    sim::TraceFile trace(path);
    trace.WriteLine("{}");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(sim::TraceFile::TemporaryPath(path)));
}

// A link planted at the temporary's name is neither followed nor replaced.
TEST_F(TraceFileTest, NeverWritesThroughAPlantedTemporary) {
  const std::filesystem::path victim = dir / "victim";
  std::ofstream(victim) << "precious";
  // The link must stand before TraceFile is constructed, so that the temporary's name is already
  // taken when it is opened.
  std::filesystem::create_symlink(victim, sim::TraceFile::TemporaryPath(path));
  try {
    sim::TraceFile trace(path);
    trace.WriteLine("{}");
    trace.Commit();
    // Records the failure without leaving the test, so the checks on the victim and the link still
    // run.
    ADD_FAILURE() << "a trace written through a planted link";
  } catch (const std::runtime_error& error) {
    EXPECT_THAT(error.what(), ::testing::HasSubstr("File exists"));
  }
  std::ifstream in(victim);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
  EXPECT_TRUE(std::filesystem::is_symlink(sim::TraceFile::TemporaryPath(path)));
}

TEST_F(TraceFileTest, AnUnwritableFolderIsNamed) {
  // SetUp creates dir but not the folder "no" in it, so the trace cannot be opened there, and the
  // message must name that folder.
  std::filesystem::path missing = dir / "no" / "trace.jsonl";
  try {
    sim::TraceFile trace(missing);
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(missing.parent_path().string()), std::string::npos)
        << error.what();
  }
}

// The trace written on threads of its own is the trace written on the run's
// thread, byte for byte: plain and compressed, over enough frames to go round
// the ring of batches many times, each frame's events as the edge cases give them.
class TraceRecorderTest : public TraceFileTest {
 protected:
  using Item = std::variant<sim::Event, sim::FrameSnapshot>;

  static std::vector<Item> Run() {
    std::vector<Item> items;
    const std::vector<sim::Event> events = EdgeEvents();
    // Runs on from frame to frame and wraps at the end of the list, so the same event falls at
    // different places in different frames.
    std::size_t next = 0;
    for (std::uint64_t frame = 0; frame < 600; ++frame) {
      // From none to a few hundred events a frame.
      for (std::uint64_t i = 0; i < frame * 7 % 400; ++i) {
        items.emplace_back(events[next++ % events.size()]);
      }
      sim::FrameSnapshot snapshot;
      snapshot.frame = frame;
      snapshot.timeScale = 1.0f / static_cast<float>(frame + 1);
      if (frame % 3 == 0) {
        snapshot.filter = EdgeTexts()[frame % EdgeTexts().size()];
      }
      snapshot.draws.resize(frame % 5);
      // The snapshot comes after its frame's events. Both writers rely on this order, as the
      // snapshot is what marks the end of a frame.
      items.emplace_back(snapshot);
    }
    return items;
  }

  static std::string Read(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }

  std::string OnOneThread(const std::vector<Item>& items, bool compressed) {
    sim::TraceFile trace(path, compressed);
    trace.WriteLine(header);
    for (const Item& item : items) {
      // Writes straight into the file's line buffer, so EndLine has to follow, and EndOfTraceFrame
      // comes after the snapshot's line is complete.
      std::visit([&trace](const auto& it) { sim::AppendTraceLine(trace.Lines(), it); }, item);
      trace.EndLine();
      if (std::holds_alternative<sim::FrameSnapshot>(item)) {
        trace.EndOfTraceFrame();
      }
    }
    trace.Commit();
    return Read(path);
  }

  // Gives the recorder the same items but no sign of where a frame ends beyond the snapshot
  // itself. The file is read after Commit, when the bytes from its threads must all be there.
  std::string Recorded(const std::vector<Item>& items, bool compressed, sim::WriteOut writeOut) {
    sim::TraceRecorder trace(path, compressed, writeOut);
    trace.AddLine(header);
    for (const Item& item : items) {
      std::visit([&trace](const auto& it) { trace.Add(it); }, item);
    }
    trace.Check();
    trace.Commit();
    return Read(path);
  }

  // The count matches the 600 frames that Run makes. Both writers begin with this line, so it is
  // part of the compared bytes.
  static constexpr std::string_view header = R"({"event":"header","frames":600})";
};

TEST_F(TraceRecorderTest, WritesTheBytesOfTheOneThreadWriter) {
  const std::vector<Item> items = Run();
  for (bool compressed : {false, true}) {
    // Held in memory before the recorder starts, because both writers use the same path and the
    // next trace replaces this one.
    const std::string expected = OnOneThread(items, compressed);
    if (!compressed) {
      // More than 16 MiB is asked of the plain trace alone; the compressed one holds the same
      // lines in fewer bytes.
      ASSERT_GT(expected.size(), std::size_t{16} << 20) << "enough to go round the ring";
    }
    for (sim::WriteOut writeOut : {sim::WriteOut::Deferred, sim::WriteOut::AsWritten}) {
      const std::string recorded = Recorded(items, compressed, writeOut);
      EXPECT_EQ(recorded.size(), expected.size()) << compressed;
      // Compared inside EXPECT_TRUE so that a difference does not print many megabytes of trace;
      // the size check above gives a first hint instead.
      EXPECT_TRUE(recorded == expected) << compressed;
      EXPECT_FALSE(std::filesystem::exists(sim::TraceFile::TemporaryPath(path)));
    }
  }
}

// Ended without Commit, as a run that fails: its threads end and nothing is left.
TEST_F(TraceRecorderTest, ARunThatFailsLeavesNoTrace) {
  std::ofstream(path) << "{\"frame\":0}\n";
  {
    // AsWritten is chosen here, and the block ends with items added but no Commit, so the
    // destructor has to stop the threads and remove what was written.
    sim::TraceRecorder trace(path, false, sim::WriteOut::AsWritten);
    trace.AddLine(header);
    for (const Item& item : Run()) {
      std::visit([&trace](const auto& it) { trace.Add(it); }, item);
    }
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(sim::TraceFile::TemporaryPath(path)));
}

}  // namespace
