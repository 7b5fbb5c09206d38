/*
 * Picks out of a trace's lines the calls that hand out handles and keeps, for each handle, a short
 * text on the first call that gave it. Add filters by native, skips a call it remembers, then
 * parses the line and takes the handle from the result or an out-argument; Described turns the
 * gathered map into JSON. The first text for a handle wins, so the lines must come in trace order.
 */
#include "sim/view/RunHandles.h"

#include <array>
#include <optional>
#include <stdexcept>

namespace sim::view {

namespace {

using Json = nlohmann::json;

// Where each handle-making native puts its handle: the result or an out-argument.
struct HandleMaker {
  std::string_view native;
  std::string_view what;
  int outArgument;  // -1: the result
};

constexpr std::array<HandleMaker, 7> makers{{
    {"CONVERT_INT_TO_PLAYERINDEX", "player index", -1},
    {"GET_PLAYER_CHAR", "player character", 1},
    {"GET_CLOSEST_CHAR", "closest character", 6},
    {"LOAD_TXD", "texture dictionary", -1},
    {"GET_TEXTURE", "texture", -1},
    {"GET_GAME_CAM", "the game's camera", 0},
    {"CREATE_CAM", "scripted camera", 1},
}};

const HandleMaker* MakerOf(std::string_view native) {
  for (const HandleMaker& maker : makers) {
    if (maker.native == native) {
      return &maker;
    }
  }
  return nullptr;
}

// An object with "out" holds its value there; other values are taken as they stand. The cast keeps
// the low 32 bits, so a handle traced as -1 becomes 4294967295.
std::optional<std::uint32_t> HandleIn(const Json& value) {
  const Json& handle = value.is_object() && value.contains("out") ? value["out"] : value;
  if (!handle.is_number_integer()) {
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(handle.get<std::int64_t>());
}

// The texts a native was given ("HUD", "RADAR_LEVEL"), which say what it made.
std::string TextArguments(const Json& args) {
  std::string texts;
  for (const Json& arg : args) {
    if (arg.is_string()) {
      // "HUD" and "RADAR_LEVEL" give " HUD, RADAR_LEVEL"; the leading space lets the result follow
      // the maker's `what` directly.
      texts += (texts.empty() ? " " : ", ") + arg.get<std::string>();
    }
  }
  return texts;
}

// The line from its event on, when it starts with the frame as the trace
// writer puts it; else the whole line.
std::string_view PastFrame(std::string_view line) {
  constexpr std::string_view framePrefix = "{\"frame\":";
  if (!line.starts_with(framePrefix)) {
    return line;
  }
  const std::size_t comma = line.find(',', framePrefix.size());
  // The rest starts at the comma after the number, so the same call at frames 12 and 13 compares
  // equal, while one with another result does not.
  return comma == std::string_view::npos ? line : line.substr(comma);
}

}  // namespace

void RunHandles::Add(const EventHead& head, std::string_view line) {
  const HandleMaker* maker = head.kind == EventKind::Native ? MakerOf(head.native) : nullptr;
  if (maker == nullptr || handles_.size() == kept) {
    return;
  }
  const std::string_view call = PastFrame(line);
  if (seen_.contains(call)) {
    return;
  }
  // Once this set is full, new calls are parsed each time they recur; the handles kept stay the
  // same.
  if (seen_.size() < kept) {
    seen_.emplace(call);
  }
  const Json event = Json::parse(line, nullptr, false);
  if (!event.is_object() || !event.contains("args") || !event["args"].is_array()) {
    throw std::runtime_error(std::string(maker->native) + " without its arguments");
  }
  const Json& args = event["args"];
  const std::size_t out = static_cast<std::size_t>(maker->outArgument);
  // A missing result or too few arguments gives null, in which HandleIn finds no handle.
  const Json made = maker->outArgument < 0 ? event.value("result", Json())
                    : out < args.size()    ? args[out]
                                           : Json();
  // Zero is not recorded as a handle, and try_emplace leaves an earlier text in place.
  if (std::optional<std::uint32_t> handle = HandleIn(made); handle && *handle != 0) {
    handles_.try_emplace(*handle, std::string(maker->what) + TextArguments(args) + ": " +
                                      std::string(maker->native) + ", frame " +
                                      std::to_string(head.frame));
  }
}

Json RunHandles::Described() const {
  Json handles = Json::object();
  for (const auto& [handle, what] : handles_) {
    handles[std::to_string(handle)] = what;
  }
  return handles;
}

}  // namespace sim::view
