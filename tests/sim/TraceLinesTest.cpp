// The trace's encoding of each event, and the trace file that appears only when whole.
#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "sim/trace/TraceFile.h"
#include "sim/trace/TraceLines.h"
#include "tests/support/TestFolder.h"

namespace {

using nlohmann::json;

struct FloatCase {
  float value;
  const char* text;
};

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
    std::string text = sim::ShortestFloat(c.value);
    EXPECT_EQ(text, c.text);
    float back = 0.0f;
    std::from_chars(text.data(), text.data() + text.size(), back);
    EXPECT_EQ(std::bit_cast<std::uint32_t>(back), std::bit_cast<std::uint32_t>(c.value)) << text;
  }
}

const sim::NativeInfo& Info(std::string_view name) {
  return *sim::FindNative(sim::HashNativeName(name));
}

sim::SlotRecord Word(std::uint32_t word) {
  return {word, std::nullopt, {}};
}

TEST(TraceLines, NativeCallsShowSlotsAndDecodedArguments) {
  sim::NativeEvent rect{3, Info("DRAW_RECT").hash, &Info("DRAW_RECT"), {}, std::nullopt, {}};
  for (std::uint32_t word : {std::bit_cast<std::uint32_t>(0.5f), std::bit_cast<std::uint32_t>(0.1f),
                             std::bit_cast<std::uint32_t>(2.0f),
                             std::bit_cast<std::uint32_t>(0.0047f), 0xffffffffu, 175u, 100u, 50u}) {
    rect.slots.push_back(Word(word));
  }
  EXPECT_EQ(sim::TraceLine(rect),
            R"({"frame":3,"event":"native","name":"DRAW_RECT","hash":"0xdd2bfc77",)"
            R"("slots":["0x3f000000","0x3dcccccd","0x40000000","0x3b9a0275","0xffffffff",)"
            R"("0x000000af","0x00000064","0x00000032"],)"
            R"("args":[0.5,0.1,2,0.0047,-1,175,100,50],"result":null})");
}

TEST(TraceLines, TextsOutArgumentsResultsAndErrors) {
  const sim::NativeInfo& texture = Info("GET_TEXTURE");
  sim::NativeEvent get{
      0, texture.hash, &texture, {Word(0x3000), {0x0804a000u, {}, "RADAR_LEVEL"}}, 0x4000u, {}};
  EXPECT_EQ(sim::TraceLine(get),
            R"({"frame":0,"event":"native","name":"GET_TEXTURE","hash":"0x6dc9c895",)"
            R"("slots":["0x00003000","text"],"args":[12288,"RADAR_LEVEL"],"result":16384})");

  const sim::NativeInfo& ground = Info("GET_GROUND_Z_FOR_3D_COORD");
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
  sim::NativeEvent negative{
      1, armour.hash, &armour, {Word(0x1000), {0xffffd000u, 0xfffffff6u, {}}}, std::nullopt, {}};
  EXPECT_EQ(json::parse(sim::TraceLine(negative))["args"][1], json::parse(R"({"out":-10})"));

  // Unsigned results stay unsigned however large; bools read the lowest byte only.
  const sim::NativeInfo& timer = Info("TIMERA");
  sim::NativeEvent late{2, timer.hash, &timer, {}, 0x80000000u, {}};
  EXPECT_EQ(json::parse(sim::TraceLine(late))["result"], 2147483648u);
  const sim::NativeInfo& exists = Info("DOES_CAM_EXIST");
  sim::NativeEvent yes{2, exists.hash, &exists, {Word(0x2000)}, 0xcccccc01u, {}};
  EXPECT_EQ(json::parse(sim::TraceLine(yes))["result"], true);
}

TEST(TraceLines, UnknownNativesKeepTheirHashAndWords) {
  sim::NativeEvent unknown{
      5, 0x12345678u, nullptr, {Word(1), Word(0xdeadbeef)}, std::nullopt, "unknown native"};
  EXPECT_EQ(sim::TraceLine(unknown),
            R"({"frame":5,"event":"native","name":null,"hash":"0x12345678",)"
            R"("slots":["0x00000001","0xdeadbeef"],"args":null,"result":null,)"
            R"("error":"unknown native"})");
}

TEST(TraceLines, KeysWaitsAndFrames) {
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
  snapshot.draws = {sim::RectDraw{}, sim::SpriteDraw{}};
  snapshot.timerA = 4294967295u;
  snapshot.timerB = 12;
  EXPECT_EQ(sim::TraceLine(snapshot),
            R"({"frame":9,"event":"frame","time_scale":0.1,"filter":"binocular",)"
            R"("scripted_cams":true,"view":{"position":[1.5,-2,105],"rotation":[-90,0,33.3]},)"
            R"("player":{"position":[1,2,3],"health":140,"armour":100},"hud_hidden":true,)"
            R"("draws":2,"timer_a":4294967295,"timer_b":12})");
  snapshot.filter.reset();
  EXPECT_TRUE(json::parse(sim::TraceLine(snapshot))["filter"].is_null());
}

class TraceFileTest : public ::testing::Test {
 protected:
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
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "{}\n");
}

TEST_F(TraceFileTest, ARunThatFailsLeavesNoTraceNotEvenAnOldOne) {
  std::ofstream(path) << "{\"frame\":0}\n";
  {
    sim::TraceFile trace(path);
    trace.WriteLine("{}");
  }
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_FALSE(std::filesystem::exists(sim::TraceFile::TemporaryPath(path)));
}

TEST_F(TraceFileTest, AnUnwritableFolderIsNamed) {
  std::filesystem::path missing = dir / "no" / "trace.jsonl";
  try {
    sim::TraceFile trace(missing);
    FAIL();
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find(missing.parent_path().string()), std::string::npos)
        << error.what();
  }
}

}  // namespace
