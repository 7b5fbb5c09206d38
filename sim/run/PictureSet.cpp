/*
 * Turns a comma-separated list of frames into ranges and lists the frames of those ranges that
 * fall in a window. Parse and EveryKth both store inclusive ranges with a stride, and a single
 * frame becomes a range that starts and ends on itself. Nothing is expanded until FramesWithin, so
 * a range without a practical end costs no more to keep than a short one. FramesWithin relies on
 * each stride being at least 1, which both makers ensure.
 */
#include "sim/run/PictureSet.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include "sim/trace/WholeNumber.h"

namespace sim {

namespace {

std::uint64_t Number(std::string_view text, std::string_view item) {
  std::optional<std::uint64_t> number = WholeNumber<std::uint64_t>(text);
  if (!number) {
    throw std::invalid_argument("\"" + std::string(item) +
                                "\" is not a frame, a range A-B or a strided range A-B/S");
  }
  return *number;
}

}  // namespace

PictureSet PictureSet::Parse(std::string_view text) {
  PictureSet set;
  // The bound is inclusive so that an empty item is passed to Number rather than skipped: "5," has
  // size 2, and after the first item start is 2, which gives one more, empty item.
  for (std::size_t start = 0; start <= text.size();) {
    // find gives npos when there is no further comma; min turns that into the end of the text. The
    // slash and dash below work the same way, so a position equal to the size means absent.
    std::size_t comma = std::min(text.find(',', start), text.size());
    std::string_view item = text.substr(start, comma - start);
    start = comma + 1;
    std::size_t slash = std::min(item.find('/'), item.size());
    std::string_view range = item.substr(0, slash);
    std::size_t dash = std::min(range.find('-'), range.size());
    Range parsed;
    parsed.from = Number(range.substr(0, dash), item);
    parsed.to = dash < range.size() ? Number(range.substr(dash + 1), item) : parsed.from;
    parsed.stride = slash < item.size() ? Number(item.substr(slash + 1), item) : 1;
    if (parsed.to < parsed.from) {
      throw std::invalid_argument("\"" + std::string(item) + "\" ends before it starts");
    }
    if (parsed.stride == 0) {
      throw std::invalid_argument("\"" + std::string(item) + "\" has a stride of 0");
    }
    set.ranges_.push_back(parsed);
  }
  return set;
}

PictureSet PictureSet::EveryKth(std::uint64_t k) {
  PictureSet set;
  if (k > 0) {
    set.ranges_.push_back({0, std::numeric_limits<std::uint64_t>::max(), k});
  }
  return set;
}

std::vector<std::uint64_t> PictureSet::FramesWithin(FrameWindow window) const {
  std::vector<std::uint64_t> frames;
  for (const Range& range : ranges_) {
    if (range.to < window.from || range.from > window.to) {
      continue;
    }
    // The range's first frame in the window, then on by its stride, never
    // past the range's last frame: no sum here can overflow.
    std::uint64_t skipped = window.from > range.from ? window.from - range.from : 0;
    // Division rounded up, without the sum that could overflow. For 0-2400/30 and a window from
    // 100, skipped is 100 and steps is 3 + 1 = 4, so the first frame is 120.
    std::uint64_t steps = skipped / range.stride + (skipped % range.stride != 0 ? 1 : 0);
    // The stride may step over the rest of the range: 10-20/7 in a window from 18 needs 2 steps,
    // to 24, but only 1 fits before 20.
    if (steps > (range.to - range.from) / range.stride) {
      continue;
    }
    std::uint64_t last = std::min(range.to, window.to);
    for (std::uint64_t frame = range.from + steps * range.stride; frame <= last;) {
      frames.push_back(frame);
      // Compares the distance left before adding, since a range from EveryKth can end at the
      // largest 64-bit number, where the addition would wrap round and the loop would not end.
      if (last - frame < range.stride) {
        break;
      }
      frame += range.stride;
    }
  }
  // Ranges may overlap and come in any order, and unique drops only neighbouring duplicates, so
  // the sort has to come first.
  std::sort(frames.begin(), frames.end());
  frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
  return frames;
}

}  // namespace sim
