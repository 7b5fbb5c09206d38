// Where each frame of a trace starts, and which natives it calls: built in the
// one pass over the trace, it serves any frame's lines by a seek to the nearest
// place a reader can start before it (the frame's first line in a plain trace,
// the zstd frame holding it in a compressed one), and finds the next or
// previous call of a native without reading the trace at all.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "sim/trace/TraceReader.h"
#include "sim/view/EventHead.h"
#include "sim/view/FrameWindow.h"

namespace sim::view {

struct FrameSpan {
  TracePosition start;          // where a reader of the frame starts
  std::uint64_t firstLine = 0;  // the frame's lines: firstLine up to endLine
  std::uint64_t endLine = 0;    // one past the frame's last line
};

enum class Direction : std::uint8_t { Next, Previous };

class FrameIndex {
 public:
  // Lines in the order of the trace, each with the last place before it where
  // a reader can start. Throws std::runtime_error for a frame number that
  // neither repeats the last one nor follows it.
  void Add(const EventHead& head, std::uint64_t lineNumber, const TracePosition& readerStart);
  // After the trace's last line. Throws std::runtime_error when the trace holds no frame.
  void Finish(std::uint64_t lineCount);

  std::uint64_t FirstFrame() const { return first_; }
  std::uint64_t LastFrame() const { return first_ + starts_.size() - 1; }
  bool Holds(std::uint64_t frame) const { return frame >= first_ && frame <= LastFrame(); }
  // For a frame the index holds.
  FrameSpan Span(std::uint64_t frame) const;

  // The nearest frame after or before `from` that calls the native, named in
  // any case; the native must be one of the catalogue's (see KnowsNative).
  std::optional<std::uint64_t> FindCall(std::string_view native, std::uint64_t from,
                                        Direction direction) const;
  static bool KnowsNative(std::string_view native);

  // {"first": F, "step": S, "values": [0 or 1...]}: 1 for each bucket of the
  // window with a frame that calls any of the natives (the catalogue's).
  nlohmann::json CallBuckets(const std::vector<std::string>& natives,
                             const FrameWindow& window) const;

 private:
  std::uint64_t first_ = 0;
  std::vector<TracePosition> starts_;
  std::vector<std::uint64_t> firstLines_;
  // One bit per native of the catalogue that the frame calls.
  std::vector<std::uint64_t> natives_;
  std::uint64_t endLine_ = 0;
};

}  // namespace sim::view
