/*
 * Turns a lane's path into a native name and a JSON pointer, reads the trace once and folds the
 * matching values into a lowest and a highest per frame. The constructor does all the reading;
 * Bucketed works from the kept extremes alone and leaves the trace closed. A frame without a value
 * is held as low above high, so one min and max merge serves for events within a frame and for
 * frames within a bucket.
 */
#include "sim/view/LaneSeries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <stdexcept>

#include "sim/scripthook/NativeCatalogue.h"
#include "sim/trace/TraceReader.h"
#include "sim/trace/WholeNumber.h"
#include "sim/view/EventHead.h"

namespace sim::view {

namespace {

using Json = nlohmann::json;

// Starts a low, and negated a high, so that the first finite value replaces both and merging an
// empty pair changes nothing.
constexpr float none = std::numeric_limits<float>::infinity();

struct LanePath {
  std::string native;        // empty for a field of the frame's state
  Json::json_pointer field;  // in the frame event, or of the native event's "args"
};

const char* const pathForms =
    "a lane is a field of the frame's state (player.health, view.position[2]) or a native's "
    "argument (DRAW_RECT args[2])";

// "player.position[2]" -> /player/position/2; names and indexes only.
Json::json_pointer FieldPointer(std::string_view field) {
  std::string pointer;
  std::string_view rest = field;
  while (!rest.empty()) {
    const std::size_t end = rest.find_first_of(".[");
    const std::string_view name = rest.substr(0, end);
    // An empty name may only stand before a further index: in a[0][1] the rest is "[1]" after the
    // first index. "[0]" alone and "a..b" are refused.
    if (name.empty() && (pointer.empty() || rest.front() != '[')) {
      throw std::invalid_argument(pathForms);
    }
    if (!name.empty()) {
      pointer += "/" + std::string(name);
    }
    rest = end == std::string_view::npos ? "" : rest.substr(end);
    if (!rest.empty() && rest.front() == '.') {
      rest.remove_prefix(1);
    } else if (!rest.empty() && rest.front() == '[') {
      const std::size_t close = rest.find(']');
      if (close == std::string_view::npos ||
          !WholeNumber<std::uint32_t>(rest.substr(1, close - 1))) {
        throw std::invalid_argument(pathForms);
      }
      pointer += "/" + std::string(rest.substr(1, close - 1));
      rest.remove_prefix(close + 1);
      if (!rest.empty() && rest.front() == '.') {
        rest.remove_prefix(1);
      }
    }
  }
  if (pointer.empty()) {
    throw std::invalid_argument(pathForms);
  }
  return Json::json_pointer(pointer);
}

LanePath ParsePath(std::string_view path) {
  const std::size_t space = path.find(' ');
  if (space == std::string_view::npos) {
    return {"", FieldPointer(path)};
  }
  std::string native(path.substr(0, space));
  // The catalogue is compared exactly, so "draw_rect args[2]" must become DRAW_RECT first.
  for (char& c : native) {
    c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  const std::string_view argument = path.substr(space + 1);
  const bool known = std::any_of(NativeCatalogue().begin(), NativeCatalogue().end(),
                                 [&native](const NativeInfo& info) { return info.name == native; });
  if (!known) {
    throw std::invalid_argument("no native is named " + native);
  }
  if (!argument.starts_with("args[") || !argument.ends_with("]")) {
    throw std::invalid_argument(pathForms);
  }
  // The pointer keeps "args" itself: args[2] becomes /args/2, looked up from the event's root just
  // as a frame's field is.
  return {native, FieldPointer(argument)};
}

// A number, a bool as 0 or 1, or an out-argument's value; nothing for the rest.
std::optional<float> ValueOf(const Json& value) {
  if (value.is_number()) {
    return value.get<float>();
  }
  if (value.is_boolean()) {
    return value.get<bool>() ? 1.0f : 0.0f;
  }
  if (value.is_object() && value.contains("out")) {
    return ValueOf(value["out"]);
  }
  return std::nullopt;
}

}  // namespace

LaneSeries::LaneSeries(const std::filesystem::path& trace, std::uint64_t firstFrame,
                       std::uint64_t frameCount, std::string_view path)
    : frames_(frameCount, Extremes{none, -none}) {
  // A bad path throws here, before the trace is opened.
  const LanePath lane = ParsePath(path);
  const EventKind wanted = lane.native.empty() ? EventKind::Frame : EventKind::Native;
  TraceReader reader(trace);
  reader.ReadAhead(AheadChecks::Lines);
  while (std::optional<TraceReadLine> line = reader.Next()) {
    const EventHead head = ReadEventHead(line->text, line->check);
    // The head settles this before the costlier parse of the whole line. The test against
    // firstFrame must precede the subtraction, which would wrap below it. From frame 100 with a
    // count of 50, frames 100 to 149 pass and fill slots 0 to 49.
    if (head.kind != wanted || (wanted == EventKind::Native && head.native != lane.native) ||
        head.frame < firstFrame || head.frame - firstFrame >= frameCount) {
      continue;
    }
    const Json event = Json::parse(line->text);
    if (!event.contains(lane.field)) {
      continue;
    }
    // Infinity marks an empty frame, so values that are not finite stay out.
    if (std::optional<float> value = ValueOf(event[lane.field]); value && std::isfinite(*value)) {
      Extremes& frame = frames_[head.frame - firstFrame];
      frame.low = std::min(frame.low, *value);
      frame.high = std::max(frame.high, *value);
    }
  }
}

Json LaneSeries::Bucketed(const FrameWindow& window) const {
  const WindowSteps steps = window.Steps(frames_.size());
  Json values = Json::array();
  // The step must be above zero, or the loop would not advance. From 0 to 10 in steps of 4 the
  // buckets hold 0-3, 4-7 and 8-9, the last cut short.
  for (std::size_t begin = steps.begin; begin < steps.end; begin += steps.step) {
    Extremes bucket{none, -none};
    for (std::size_t i = begin; i < std::min(steps.end, begin + steps.step); ++i) {
      bucket.low = std::min(bucket.low, frames_[i].low);
      bucket.high = std::max(bucket.high, frames_[i].high);
    }
    values.push_back(bucket.low <= bucket.high ? Json::array({bucket.low, bucket.high})
                                               : Json(nullptr));
  }
  // Slots count from the constructor's first frame, so "first" names the right frame only for a
  // window with that same first frame.
  return Json{{"first", window.firstFrame + steps.begin}, {"step", steps.step}, {"values", values}};
}

}  // namespace sim::view
