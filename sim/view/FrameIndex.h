// Where each frame of a trace starts, and which natives it calls: built in the
// one pass over the trace, it serves any frame's lines by a seek and a read of
// that frame alone, and finds the next or previous call of a native without
// reading the trace at all.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "sim/view/EventHead.h"

namespace sim::view {

struct FrameSpan {
  std::uint64_t begin = 0;  // byte offset of the frame's first line
  std::uint64_t end = 0;    // one past its last line's end
  std::uint64_t firstLine = 0;
};

enum class Direction : std::uint8_t { Next, Previous };

class FrameIndex {
 public:
  // Lines in the order of the trace. Throws std::runtime_error for a frame
  // number that neither repeats the last one nor follows it.
  void Add(const EventHead& head, std::uint64_t offset, std::uint64_t lineNumber);
  // The end of the trace's last line: closes the last frame. Throws
  // std::runtime_error when the trace holds no frame.
  void Finish(std::uint64_t end);

  std::uint64_t FirstFrame() const { return first_; }
  std::uint64_t LastFrame() const { return first_ + starts_.size() - 1; }
  bool Holds(std::uint64_t frame) const { return frame >= first_ && frame <= LastFrame(); }
  // For a frame the index holds.
  FrameSpan Span(std::uint64_t frame) const;

  // The nearest frame after or before `from` that calls the native; the native
  // must be one of the catalogue's (see KnowsNative).
  std::optional<std::uint64_t> FindCall(std::string_view native, std::uint64_t from,
                                        Direction direction) const;
  static bool KnowsNative(std::string_view native);

 private:
  std::uint64_t first_ = 0;
  std::vector<std::uint64_t> starts_;
  std::vector<std::uint64_t> firstLines_;
  // One bit per native of the catalogue that the frame calls.
  std::vector<std::uint64_t> natives_;
  std::uint64_t end_ = 0;
};

}  // namespace sim::view
