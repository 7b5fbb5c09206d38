// What the trace reader checks of every line before anything parses it: that
// it is one JSON object exactly as the JSON library reads it, with no byte
// before or after it, nested at most maxTraceLineDepth deep. One pass over the
// bytes, in constant memory and bounded recursion, so that whatever later
// parses or prints the line can neither recurse without end nor fail on it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace sim {

// A trace line is a few levels deep: the event, its "args", an out-argument.
constexpr int maxTraceLineDepth = 16;
// Far above any line a run writes (a few hundred bytes).
constexpr std::size_t maxTraceLineBytes = std::size_t{1} << 20;

struct TraceLineCheck {
  std::string_view problem;  // empty when the line is sound
  std::size_t column = 0;    // of the byte at fault, from 1
  // Of the top-level members, the last of each name as the library keeps it,
  // when they are spelt without escapes (else `escaped` and neither is set).
  std::optional<std::uint64_t> frame;  // "frame" when an unsigned 64-bit integer
  bool frameEvent = false;             // "event" is "frame"
  bool escaped = false;
};

TraceLineCheck CheckTraceLine(std::string_view line);

}  // namespace sim
