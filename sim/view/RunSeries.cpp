/*
 * Builds one sample per frame from the trace's events and folds the samples into buckets for the
 * chart. Add gathers a frame's key bits and rectangles until its frame event comes, which supplies
 * the world's values, completes the sample and empties both for the next frame. Bucketed runs one
 * reading per field over the same bucket edges, so entry i of each value array covers the same
 * frames.
 */
#include "sim/view/RunSeries.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "sim/render/DrawReadings.h"
#include "sim/render/Timeline.h"

namespace sim::view {

namespace {

using Json = nlohmann::json;

// Floats the trace could not write as JSON numbers are strings ("nan", "inf").
float FloatOf(const Json& value) {
  // Strings are matched by their ending and the sign is looked at apart, so "-inf" gives negative
  // infinity and "-nan" is not a number either.
  if (value.is_number()) {
    return value.get<float>();
  }
  if (value.is_string()) {
    const std::string& text = value.get_ref<const std::string&>();
    if (text.ends_with("inf")) {
      return text.starts_with('-') ? -std::numeric_limits<float>::infinity()
                                   : std::numeric_limits<float>::infinity();
    }
    if (text.ends_with("nan")) {
      return std::numeric_limits<float>::quiet_NaN();
    }
  }
  throw std::runtime_error("expected a float, found " + value.dump());
}

// Parses with the library's exceptions off, because their type is not the std::runtime_error that
// Add promises for a bad line.
Json Parsed(std::string_view line) {
  Json event = Json::parse(line, nullptr, false);
  if (event.is_discarded()) {
    throw std::runtime_error("not JSON");
  }
  return event;
}

// The reference points into the object given, so it must not outlive that object.
const Json& Field(const Json& object, const char* name) {
  const auto found = object.find(name);
  if (found == object.end()) {
    throw std::runtime_error(std::string("no \"") + name + "\"");
  }
  return *found;
}

std::int32_t IntOf(const Json& value) {
  if (!value.is_number_integer()) {
    throw std::runtime_error("expected an integer, found " + value.dump());
  }
  return value.get<std::int32_t>();
}

RectDraw RectOf(const Json& args) {
  if (!args.is_array() || args.size() != 8) {
    throw std::runtime_error("DRAW_RECT without its eight arguments");
  }
  return RectDraw{FloatOf(args[0]),
                  FloatOf(args[1]),
                  FloatOf(args[2]),
                  FloatOf(args[3]),
                  {IntOf(args[4]), IntOf(args[5]), IntOf(args[6]), IntOf(args[7])}};
}

// Entry k of trackedKeys owns bit k: the entry at index 2 read as down gives 4. A key read as up,
// or one not in the table, gives 0 and so adds nothing to the frame's bits.
std::uint8_t KeyBit(const Json& event) {
  const int code = IntOf(Field(event, "code"));
  for (std::size_t k = 0; k < std::size(render::trackedKeys); ++k) {
    if (render::trackedKeys[k].code == code) {
      return Field(event, "down").get<bool>() ? static_cast<std::uint8_t>(1u << k) : 0;
    }
  }
  return 0;
}

// Calls reading once per bucket with a half-open range of samples. Steps from 0 to 10 by 4 give
// the buckets 0-3, 4-7 and 8-9, the last one cut short at the end. The step must be above zero, or
// the loop would not end.
template <typename Reading>
Json Buckets(const std::vector<SeriesSample>& samples, const WindowSteps& steps, Reading reading) {
  Json buckets = Json::array();
  for (std::size_t begin = steps.begin; begin < steps.end; begin += steps.step) {
    const std::size_t end = std::min(steps.end, begin + steps.step);
    buckets.push_back(reading(samples.begin() + static_cast<std::ptrdiff_t>(begin),
                              samples.begin() + static_cast<std::ptrdiff_t>(end)));
  }
  return buckets;
}

// 1 where any frame of the bucket has the flag.
template <typename Member>
auto Any(Member member) {
  return [member](auto begin, auto end) {
    return std::any_of(begin, end, [member](const SeriesSample& s) { return s.*member; }) ? 1 : 0;
  };
}

// [low, high] of the finite values of a float over the bucket, or null.
template <typename Member>
auto Range(Member member) {
  return [member](auto begin, auto end) -> Json {
    // The limits start crossed, at plus and minus infinity, so the first finite value sets both.
    // The values 1, NaN and 3 give [1, 3]; a bucket with no finite value leaves them crossed and
    // becomes null.
    float low = std::numeric_limits<float>::infinity();
    float high = -low;
    for (auto sample = begin; sample != end; ++sample) {
      const float value = (*sample).*member;
      if (std::isfinite(value)) {
        low = std::min(low, value);
        high = std::max(high, value);
      }
    }
    return low <= high ? Json::array({low, high}) : Json(nullptr);
  };
}

}  // namespace

void RunSeries::Add(const EventHead& head, std::string_view line) {
  if (head.kind == EventKind::Key) {
    // Bits are only added within a frame, so a key read as down once stays set even if a later
    // read finds it up.
    frameKeys_ |= KeyBit(Parsed(line));
  } else if (head.kind == EventKind::Native && head.native == "DRAW_RECT") {
    // The parsed event is a temporary that lives to the end of this statement, long enough for the
    // reference Field returns into it.
    frameDraws_.push_back(RectOf(Field(Parsed(line), "args")));
  } else if (head.kind == EventKind::Frame) {
    const Json state = Parsed(line);
    SeriesSample sample;
    sample.timeScale = FloatOf(Field(state, "time_scale"));
    sample.viewHeight = FloatOf(Field(Field(state, "view"), "position").at(2));
    sample.health = FloatOf(Field(Field(state, "player"), "health"));
    sample.armour = FloatOf(Field(Field(state, "player"), "armour"));
    sample.overlay = Field(state, "hud_hidden").get<bool>();
    // A frame without the bar gets NaN rather than 0, so Range passes over it and an empty meter
    // stays distinct from none. The draws must still be there for this and the two readings below.
    sample.meter =
        render::SpecialMeterShown(frameDraws_).value_or(std::numeric_limits<float>::quiet_NaN());
    sample.tint = render::DrewTint(frameDraws_);
    sample.flashAlpha = static_cast<std::int16_t>(render::FlashAlpha(frameDraws_).value_or(-1));
    sample.keysDown = frameKeys_;
    samples_.push_back(sample);
    frameDraws_.clear();
    frameKeys_ = 0;
  }
}

Json RunSeries::Bucketed(const FrameWindow& window) const {
  const WindowSteps steps = window.Steps(samples_.size());
  Json keys = Json::array();
  for (const render::TrackedKey& key : render::trackedKeys) {
    keys.push_back(key.name);
  }
  // Sample 0 belongs to window.firstFrame: with a first frame of 100 and steps beginning at 20,
  // "first" is 120.
  return Json{{"first", window.firstFrame + steps.begin},
              {"step", steps.step},
              {"keys", keys},
              {"time_scale", Buckets(samples_, steps, Range(&SeriesSample::timeScale))},
              {"meter", Buckets(samples_, steps, Range(&SeriesSample::meter))},
              {"view_height", Buckets(samples_, steps, Range(&SeriesSample::viewHeight))},
              {"health", Buckets(samples_, steps, Range(&SeriesSample::health))},
              {"armour", Buckets(samples_, steps, Range(&SeriesSample::armour))},
              {"tint", Buckets(samples_, steps, Any(&SeriesSample::tint))},
              {"overlay", Buckets(samples_, steps, Any(&SeriesSample::overlay))},
              {"flash", Buckets(samples_, steps,
                                [](auto begin, auto end) -> Json {
                                  // The strongest flash of the bucket wins. As -1 lies below any
                                  // alpha from 0 up, a flash of alpha 0 is still reported as 0,
                                  // and null means that no frame had one.
                                  int alpha = -1;
                                  for (auto s = begin; s != end; ++s) {
                                    alpha = std::max<int>(alpha, s->flashAlpha);
                                  }
                                  return alpha < 0 ? Json(nullptr) : Json(alpha);
                                })},
              {"keys_down", Buckets(samples_, steps, [](auto begin, auto end) {
                 // A key counts as down for the bucket if it was down in any of its frames.
                 unsigned bits = 0;
                 for (auto s = begin; s != end; ++s) {
                   bits |= s->keysDown;
                 }
                 return bits;
               })}};
}

}  // namespace sim::view
