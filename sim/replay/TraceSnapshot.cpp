/*
 * Rebuilds one frame's picture data from its trace lines. Read passes each line to Learn, which
 * files texture names by handle, then parses it and sorts it by event or name into the world's
 * state, the keys or the draws. The handle map belongs to the object and outlasts a frame, so
 * frames must come in order for a sprite to find a texture fetched long before. Text that is no
 * JSON object is skipped.
 */
#include "sim/replay/TraceSnapshot.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cstdlib>
#include <nlohmann/json.hpp>

namespace sim {

namespace {

using nlohmann::json;

// A slot as the trace writes it: "0x" and eight hex digits.
std::uint32_t SlotWord(const json& slots, std::size_t at) {
  if (!slots.is_array() || at >= slots.size() || !slots[at].is_string()) {
    return 0;
  }
  const std::string& text = slots[at].get_ref<const std::string&>();
  std::uint32_t word = 0;
  // The prefix is stepped over because from_chars takes no "0x" in base 16. Text it cannot convert
  // leaves word at 0.
  if (text.size() > 2) {
    std::from_chars(text.data() + 2, text.data() + text.size(), word, 16);
  }
  return word;
}

// The slot holds the float's bits, not its value: "0x3f800000" gives 1.0.
float SlotFloat(const json& slots, std::size_t at) {
  return std::bit_cast<float>(SlotWord(slots, at));
}

// A number, or "nan", "inf" and their negatives as strings.
float FloatOf(const json& value) {
  if (value.is_number()) {
    return value.get<float>();
  }
  return value.is_string() ? std::strtof(value.get_ref<const std::string&>().c_str(), nullptr)
                           : 0.0f;
}

Vec3 TripleOf(const json& value) {
  if (!value.is_array() || value.size() != 3) {
    return {};
  }
  return {FloatOf(value[0]), FloatOf(value[1]), FloatOf(value[2])};
}

// Takes four slots in a row, so from 4 reads slots 4 to 7. The cast keeps the bits: 0xffffffff
// becomes -1.
Colour ColourIn(const json& slots, std::size_t from) {
  auto channel = [&slots, from](std::size_t at) {
    return static_cast<std::int32_t>(SlotWord(slots, from + at));
  };
  return {channel(0), channel(1), channel(2), channel(3)};
}

// A null counts as absent and gives otherwise; a value that cannot convert to T makes get throw.
template <typename T>
T Field(const json& object, const char* name, T otherwise) {
  auto found = object.find(name);
  return found != object.end() && !found->is_null() ? found->get<T>() : otherwise;
}

void ReadState(const json& line, FrameSnapshot& snapshot) {
  // An absent time scale must mean 1, while FloatOf alone would turn a missing value into 0.
  snapshot.timeScale = FloatOf(line.value("time_scale", json(1)));
  if (auto filter = line.find("filter"); filter != line.end() && filter->is_string()) {
    snapshot.filter = filter->get<std::string>();
  }
  snapshot.scriptedCams = Field(line, "scripted_cams", false);
  const json view = line.value("view", json::object());
  snapshot.viewPosition = TripleOf(view.value("position", json()));
  snapshot.viewRotation = TripleOf(view.value("rotation", json()));
  const json player = line.value("player", json::object());
  snapshot.playerPosition = TripleOf(player.value("position", json()));
  snapshot.health = Field(player, "health", std::int32_t{0});
  snapshot.armour = Field(player, "armour", std::int32_t{0});
  snapshot.hudHidden = Field(line, "hud_hidden", false);
  snapshot.timerA = Field(line, "timer_a", std::uint32_t{0});
  snapshot.timerB = Field(line, "timer_b", std::uint32_t{0});
}

}  // namespace

void TraceSnapshots::Learn(std::string_view line) {
  // A plain text search spares most lines a second parse, as Read parses them too.
  if (line.find("\"GET_TEXTURE\"") == std::string_view::npos) {
    return;
  }
  // With exceptions off, bad text gives a discarded value, which fails the is_object test below.
  json call = json::parse(line, nullptr, false);
  if (!call.is_object() || !call.contains("result") || !call["result"].is_number_unsigned()) {
    return;
  }
  const json args = call.value("args", json());
  if (args.is_array() && args.size() >= 2 && args[1].is_string()) {
    // A handle given out again takes the newer name.
    textures_[call["result"].get<std::uint32_t>()] = args[1].get<std::string>();
  }
}

TracedFrame TraceSnapshots::Read(std::uint64_t frame, const std::vector<std::string>& lines) {
  TracedFrame traced;
  FrameSnapshot& snapshot = traced.snapshot;
  snapshot.frame = frame;
  for (const std::string& text : lines) {
    // Comes before the draws are read, so a texture fetched earlier in this same frame is already
    // known.
    Learn(text);
    json line = json::parse(text, nullptr, false);
    if (!line.is_object()) {
      continue;
    }
    const std::string kind = line.value("event", "");
    const std::string name =
        line.value("name", json()).is_string() ? line["name"].get<std::string>() : "";
    const json slots = line.value("slots", json());
    if (kind == "frame") {
      ReadState(line, snapshot);
      traced.withState = true;
    } else if (kind == "key" && Field(line, "down", false)) {
      int code = Field(line, "code", 0);
      // A key may be read several times in a frame but is listed once.
      if (std::find(snapshot.keysDown.begin(), snapshot.keysDown.end(), code) ==
          snapshot.keysDown.end()) {
        snapshot.keysDown.push_back(code);
      }
    } else if (name == "DRAW_RECT") {
      // Rectangles and sprites share one list, which keeps the order of the calls.
      snapshot.draws.push_back(RectDraw{SlotFloat(slots, 0), SlotFloat(slots, 1),
                                        SlotFloat(slots, 2), SlotFloat(slots, 3),
                                        ColourIn(slots, 4)});
    } else if (name == "DRAW_SPRITE") {
      auto texture = textures_.find(SlotWord(slots, 0));
      // A sprite with an unknown handle is still listed, with an empty texture name.
      snapshot.draws.push_back(SpriteDraw{texture == textures_.end() ? "" : texture->second,
                                          SlotFloat(slots, 1), SlotFloat(slots, 2),
                                          SlotFloat(slots, 3), SlotFloat(slots, 4),
                                          SlotFloat(slots, 5), ColourIn(slots, 6)});
    }
  }
  return traced;
}

}  // namespace sim
