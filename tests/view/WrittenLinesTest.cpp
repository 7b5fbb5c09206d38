// The timeline's lines read in place agree with the JSON library wherever
// they are read so: the writer's own lines are, and a line that departs from
// its layout in any way is left to the library.
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "sim/view/WrittenLines.h"

namespace {

using Json = nlohmann::json;

float LibraryFloat(const Json& value) {
  if (value.is_string()) {
    const std::string text = value.get<std::string>();
    return text.ends_with("nan") ? NAN : text.starts_with('-') ? -INFINITY : INFINITY;
  }
  return value.get<float>();
}

bool Same(float a, float b) {
  return (std::isnan(a) && std::isnan(b)) || a == b;
}

const std::string frameLine =
    R"({"frame":7,"event":"frame","time_scale":0.25,"filter":"red \"x\"","scripted_cams":true,"view":{"position":[-3.2139382,-3.8302221,1.5e-3],"rotation":[0,0,-40]},"player":{"position":[0,0,0],"health":-17,"armour":16777217},"hud_hidden":true,"draws":3,"timer_a":1899,"timer_b":0})";
const std::string rectLine =
    R"({"frame":30,"event":"native","name":"DRAW_RECT","hash":"0xdd2bfc77","slots":["0x3dd9e83e","0x3f59db23","0x3e3851ec","0x3e570a3d","0x00000000","0x00000000","0x00000000","0x00000096"],"args":[0.1064,"-inf","nan",0.21,0,-1,4294967295,150],"result":null})";
const std::string keyLine = R"({"frame":0,"event":"key","code":115,"down":true})";

std::string Replaced(std::string line, const std::string& from, const std::string& to) {
  line.replace(line.find(from), from.size(), to);
  return line;
}

TEST(WrittenLines, ReadTheWritersLinesAsTheLibraryDoes) {
  const Json frame = Json::parse(frameLine);
  const std::optional<sim::view::WrittenFrame> readFrame = sim::view::ReadWrittenFrame(frameLine);
  ASSERT_TRUE(readFrame.has_value());
  EXPECT_EQ(readFrame->timeScale, LibraryFloat(frame["time_scale"]));
  EXPECT_EQ(readFrame->viewHeight, LibraryFloat(frame["view"]["position"][2]));
  EXPECT_EQ(readFrame->health, LibraryFloat(frame["player"]["health"]));
  EXPECT_EQ(readFrame->armour, LibraryFloat(frame["player"]["armour"]));
  EXPECT_TRUE(readFrame->hudHidden);

  const Json args = Json::parse(rectLine)["args"];
  const std::optional<sim::RectDraw> rect = sim::view::ReadWrittenRect(rectLine);
  ASSERT_TRUE(rect.has_value());
  EXPECT_TRUE(Same(rect->x, LibraryFloat(args[0])));
  EXPECT_TRUE(Same(rect->y, LibraryFloat(args[1])));
  EXPECT_TRUE(Same(rect->width, LibraryFloat(args[2])));
  EXPECT_TRUE(Same(rect->height, LibraryFloat(args[3])));
  EXPECT_EQ(rect->colour.red, args[4].get<std::int32_t>());
  EXPECT_EQ(rect->colour.green, args[5].get<std::int32_t>());
  EXPECT_EQ(rect->colour.blue, args[6].get<std::int32_t>());
  EXPECT_EQ(rect->colour.alpha, args[7].get<std::int32_t>());

  const std::optional<sim::view::WrittenKey> key = sim::view::ReadWrittenKey(keyLine);
  ASSERT_TRUE(key.has_value());
  EXPECT_EQ(key->code, 115);
  EXPECT_TRUE(key->down);
}

TEST(WrittenLines, LeaveEveryOtherLayoutToTheLibrary) {
  const std::pair<const char*, std::string> frames[] = {
      {"a space", Replaced(frameLine, "\"draws\":3", "\"draws\": 3")},
      {"a field twice", Replaced(frameLine, "\"timer_b\":0}", "\"timer_b\":0,\"time_scale\":9}")},
      {"not JSON after the fields read", Replaced(frameLine, "\"timer_b\":0}", "\"timer_b\":}")},
      {"a number JSON has not", Replaced(frameLine, "\"draws\":3", "\"draws\":03")},
      {"a fraction without digits", Replaced(frameLine, "0.25", "0.")},
      {"a float beyond a double", Replaced(frameLine, "0.25", "1e999")},
      {"a whole number past 2^53", Replaced(frameLine, "0.25", "9007199254740993")},
      {"an escape of a code", Replaced(frameLine, "red", "r\\u0065d")},
      {"a line end after it", frameLine + "\r"},
  };
  for (const auto& [name, line] : frames) {
    EXPECT_FALSE(sim::view::ReadWrittenFrame(line).has_value()) << name;
  }
  const std::pair<const char*, std::string> rects[] = {
      {"an error", Replaced(rectLine, "\"result\":null}", "\"result\":null,\"error\":\"x\"}")},
      {"nine arguments", Replaced(rectLine, ",150]", ",150,1]")},
      {"a fraction for a colour", Replaced(rectLine, ",150]", ",150.5]")},
      {"another native", Replaced(rectLine, "DRAW_RECT", "DRAW_SPRITE")},
      {"a colour beyond 64 bits", Replaced(rectLine, ",150]", ",99999999999999999999]")},
  };
  for (const auto& [name, line] : rects) {
    EXPECT_FALSE(sim::view::ReadWrittenRect(line).has_value()) << name;
  }
  const std::pair<const char*, std::string> keys[] = {
      {"down as a number", Replaced(keyLine, "true", "1")},
      {"another field", Replaced(keyLine, "true}", "true,\"x\":1}")},
      {"cut short", keyLine.substr(0, keyLine.size() - 1)},
  };
  for (const auto& [name, line] : keys) {
    EXPECT_FALSE(sim::view::ReadWrittenKey(line).has_value()) << name;
  }
}

}  // namespace
