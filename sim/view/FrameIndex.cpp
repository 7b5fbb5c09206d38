/*
 * Keeps three vectors in step, one entry a frame, so that a frame's number less the first one is
 * its place in each. Add opens an entry or extends the last one as the trace is read, and Finish
 * must follow before Span can bound the last frame's lines. Calls are kept as a 64-bit set a
 * frame, so FindCall and CallBuckets only test bits.
 */
#include "sim/view/FrameIndex.h"

#include <algorithm>
#include <stdexcept>
#include <string>

#include "sim/scripthook/NativeCatalogue.h"

namespace sim::view {

namespace {

// The bit of each native in a frame's set: its place in the catalogue.
std::optional<unsigned> NativeBit(std::string_view native) {
  const NativeInfo* info = FindNativeNamed(native);
  if (info == nullptr) {
    return std::nullopt;
  }
  // A shift by 64 or more is undefined, so a native beyond the set's width is refused here, before
  // its bit is made.
  if (info->index >= 64) {
    throw std::logic_error("the frame index holds at most 64 natives a frame");
  }
  return static_cast<unsigned>(info->index);
}

}  // namespace

void FrameIndex::Add(const EventHead& head, std::uint64_t lineNumber,
                     const TracePosition& readerStart) {
  if (head.kind == EventKind::Header) {
    if (!starts_.empty()) {
      throw std::runtime_error("a header after the first frame");
    }
    return;
  }
  // LastFrame has no meaning until a frame is held, so the empty case comes first. After frame 10,
  // both 10 and 11 are taken, while 9 or 12 throws.
  if (starts_.empty()) {
    first_ = head.frame;
  } else if (head.frame != LastFrame() && head.frame != LastFrame() + 1) {
    throw std::runtime_error("frame " + std::to_string(head.frame) + " after frame " +
                             std::to_string(LastFrame()));
  }
  if (starts_.empty() || head.frame != LastFrame()) {
    starts_.push_back(readerStart);
    firstLines_.push_back(lineNumber);
    natives_.push_back(0);
  }
  if (head.kind == EventKind::Native && !head.native.empty()) {
    if (std::optional<unsigned> bit = NativeBit(head.native)) {
      natives_.back() |= std::uint64_t{1} << *bit;
    }
  }
}

void FrameIndex::Finish(std::uint64_t lineCount) {
  if (starts_.empty()) {
    throw std::runtime_error("the trace holds no frame");
  }
  endLine_ = lineCount + 1;
}

FrameSpan FrameIndex::Span(std::uint64_t frame) const {
  // With frames from 10 on, frame 12 is entry 2: its lines end where entry 3 begins, or at
  // endLine_ when it is the last.
  const std::size_t i = frame - first_;
  return {starts_[i], firstLines_[i], i + 1 < firstLines_.size() ? firstLines_[i + 1] : endLine_};
}

std::optional<std::uint64_t> FrameIndex::FindCall(std::string_view native, std::uint64_t from,
                                                  Direction direction) const {
  const std::uint64_t bit = std::uint64_t{1} << NativeBit(native).value();
  const std::uint64_t count = natives_.size();
  std::uint64_t i = from < first_ ? 0 : from - first_;
  if (direction == Direction::Next) {
    for (i = from < first_ ? 0 : i + 1; i < count; ++i) {
      if ((natives_[i] & bit) != 0) {
        return first_ + i;
      }
    }
    return std::nullopt;
  }
  // The frame `from` itself is left out. With 10 to 14 held and `from` 20, i is cut from 10 to 5
  // and the search begins at entry 4, frame 14.
  for (i = std::min(i, count); i-- > 0;) {
    if ((natives_[i] & bit) != 0) {
      return first_ + i;
    }
  }
  return std::nullopt;
}

bool FrameIndex::KnowsNative(std::string_view native) {
  return NativeBit(native).has_value();
}

nlohmann::json FrameIndex::CallBuckets(const std::vector<std::string>& natives,
                                       const FrameWindow& window) const {
  std::uint64_t bits = 0;
  for (const std::string& native : natives) {
    bits |= std::uint64_t{1} << NativeBit(native).value();
  }
  // The steps are offsets from window.firstFrame, which has to be this index's first frame for
  // them to fit natives_.
  const WindowSteps steps = window.Steps(natives_.size());
  nlohmann::json values = nlohmann::json::array();
  // Ten samples at a step of 4 give buckets at 0, 4 and 8, the last one cut to two samples.
  for (std::size_t begin = steps.begin; begin < steps.end; begin += steps.step) {
    const auto first = natives_.begin() + static_cast<std::ptrdiff_t>(begin);
    const auto last =
        natives_.begin() + static_cast<std::ptrdiff_t>(std::min(steps.end, begin + steps.step));
    values.push_back(
        std::any_of(first, last, [bits](std::uint64_t called) { return (called & bits) != 0; })
            ? 1
            : 0);
  }
  return {{"first", first_ + steps.begin}, {"step", steps.step}, {"values", values}};
}

}  // namespace sim::view
