/*
 * Turns one simulator event or one frame snapshot into a single line of compact JSON, with no
 * newline at its end. Each public overload first builds an ordered JSON value, then hands it to
 * one recursive writer that spells it out as text. Keys come out in the order they were inserted,
 * so moving an assignment changes the line. Raw 32-bit argument and result words are given their
 * meaning by the native's info when there is one, and stay plain words otherwise. Nothing is kept
 * between calls.
 */
#include "tests/sim/JsonTraceLines.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <nlohmann/json.hpp>

#include "sim/trace/HexWord.h"

namespace halvenor_test {

namespace {

using namespace sim;

// Without a format or precision, to_chars gives the fewest digits that read back as the same
// float, so 0.1f becomes 0.1. It writes no terminating zero, hence the string is built from the
// two ends.
std::string ShortestFloat(float value) {
  char text[32];
  auto [end, error] = std::to_chars(text, text + sizeof text, value);
  return std::string(text, end);
}

using Json = nlohmann::ordered_json;

// Floats are kept as the double of the same value, which the dump writes back as float.
Json FloatJson(float value) {
  return Json(double{value});
}

// Takes the word as the float's bit pattern, not as a number to convert: 0x3f800000 becomes 1.0.
Json FloatJson(std::uint32_t word) {
  return FloatJson(std::bit_cast<float>(word));
}

Json Triple(const Vec3& value) {
  return Json::array({FloatJson(value.x), FloatJson(value.y), FloatJson(value.z)});
}

// Reads one word as its kind says: 0xffffffff is -1 as an Int but 4294967295 as a Uint.
Json WordAs(ArgKind kind, std::uint32_t word) {
  switch (kind) {
    case ArgKind::Int:
    case ArgKind::OutInt:
      return Json(static_cast<std::int32_t>(word));
    case ArgKind::Float:
    case ArgKind::OutFloat:
      return FloatJson(word);
    case ArgKind::Bool:
      // Only the low byte decides, so 0x100 is false and 0x101 is true.
      return Json((word & 0xffu) != 0);
    case ArgKind::Uint:
    case ArgKind::Handle:
    case ArgKind::OutHandle:
    case ArgKind::Text:
      break;
  }
  return Json(word);
}

// Gives the raw view of a slot: a fixed word for text and out arguments, and hexadecimal for the
// others, for slots past the declared arguments and for natives without info.
Json SlotJson(const NativeInfo* info, std::size_t slot, const SlotRecord& record) {
  if (info != nullptr && slot < info->args.size()) {
    if (info->args[slot] == ArgKind::Text) {
      return "text";
    }
    if (IsOut(info->args[slot])) {
      return "out";
    }
  }
  return HexWord(record.word);
}

Json ArgJson(const NativeInfo& info, std::size_t slot, const SlotRecord& record) {
  if (slot >= info.args.size()) {
    return Json(record.word);
  }
  ArgKind kind = info.args[slot];
  if (kind == ArgKind::Text) {
    return record.text;
  }
  if (IsOut(kind)) {
    // The inner braces hold a string and a value, which the library takes as one member, giving
    // {"out": value}. The value is null when nothing was written.
    return Json{{"out", record.written ? WordAs(kind, *record.written) : Json(nullptr)}};
  }
  return WordAs(kind, record.word);
}

// Null stands alike for an unknown native, a call without a result and a native that returns none.
Json ResultJson(const NativeEvent& call) {
  if (call.info == nullptr || !call.result) {
    return nullptr;
  }
  std::uint32_t word = *call.result;
  switch (call.info->result) {
    case ResultKind::Int:
      return static_cast<std::int32_t>(word);
    case ResultKind::Bool:
      return (word & 0xffu) != 0;
    case ResultKind::Uint:
    case ResultKind::Handle:
      return word;
    case ResultKind::None:
      break;
  }
  return nullptr;
}

Json NativeJson(const NativeEvent& call) {
  Json line{{"frame", call.frame}, {"event", "native"}};
  line["name"] = call.info != nullptr ? Json(std::string(call.info->name)) : Json(nullptr);
  line["hash"] = HexWord(call.hash);
  // Starts as an array because a default Json is null, and a call without slots must still write
  // [].
  Json slots = Json::array();
  Json args = call.info != nullptr ? Json::array() : Json(nullptr);
  for (std::size_t slot = 0; slot < call.slots.size(); ++slot) {
    slots.push_back(SlotJson(call.info, slot, call.slots[slot]));
    if (call.info != nullptr) {
      args.push_back(ArgJson(*call.info, slot, call.slots[slot]));
    }
  }
  line["slots"] = std::move(slots);
  line["args"] = std::move(args);
  line["result"] = ResultJson(call);
  if (!call.error.empty()) {
    line["error"] = call.error;
  }
  return line;
}

Json EventJson(const Event& event) {
  if (const auto* call = std::get_if<NativeEvent>(&event)) {
    return NativeJson(*call);
  }
  if (const auto* key = std::get_if<KeyEvent>(&event)) {
    return Json{
        {"frame", key->frame}, {"event", "key"}, {"code", key->code}, {"down", key->Down()}};
  }
  // An event of any other alternative would make std::get throw std::bad_variant_access.
  const auto& wait = std::get<WaitEvent>(event);
  return Json{{"frame", wait.frame}, {"event", "wait"}, {"ms", wait.milliseconds}};
}

std::string Text(const Json& string) {
  // With the replace handler, invalid UTF-8 becomes U+FFFD; the default handler would throw.
  return string.dump(-1, ' ', false, Json::error_handler_t::replace);
}

// nlohmann's own dump would write the doubles' digits; this writes the floats'.
void Dump(const Json& value, std::string& out) {
  if (value.is_object()) {
    out += '{';
    bool first = true;
    for (const auto& [key, member] : value.items()) {
      out += first ? "" : ",";
      first = false;
      out += Text(Json(key));
      out += ':';
      Dump(member, out);
    }
    out += '}';
  } else if (value.is_array()) {
    out += '[';
    for (std::size_t i = 0; i < value.size(); ++i) {
      out += i == 0 ? "" : ",";
      Dump(value[i], out);
    }
    out += ']';
  } else if (value.is_number_float()) {
    // Narrowing restores the exact float that was widened: 0.1f is held as 0.10000000149011612 and
    // comes out as 0.1.
    float number = static_cast<float>(value.get<double>());
    // JSON has no number for infinity or NaN, so these are written as quoted strings such as
    // "inf".
    out += std::isfinite(number) ? ShortestFloat(number) : Text(Json(ShortestFloat(number)));
  } else {
    out += Text(value);
  }
}

std::string Line(const Json& value) {
  std::string out;
  Dump(value, out);
  return out;
}

}  // namespace

std::string JsonTraceLine(const Event& event) {
  return Line(EventJson(event));
}

std::string JsonTraceLine(const FrameSnapshot& snapshot) {
  Json line{{"frame", snapshot.frame}, {"event", "frame"}};
  line["time_scale"] = FloatJson(snapshot.timeScale);
  line["filter"] = snapshot.filter ? Json(*snapshot.filter) : Json(nullptr);
  line["scripted_cams"] = snapshot.scriptedCams;
  line["view"] = {{"position", Triple(snapshot.viewPosition)},
                  {"rotation", Triple(snapshot.viewRotation)}};
  line["player"] = {{"position", Triple(snapshot.playerPosition)},
                    {"health", snapshot.health},
                    {"armour", snapshot.armour}};
  line["hud_hidden"] = snapshot.hudHidden;
  // Only the count of draws goes into the line.
  line["draws"] = snapshot.draws.size();
  line["timer_a"] = snapshot.timerA;
  line["timer_b"] = snapshot.timerB;
  return Line(line);
}

}  // namespace halvenor_test
