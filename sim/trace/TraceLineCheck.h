// What the trace reader checks of every line before anything parses it: that
// it is one JSON object exactly as the JSON library reads it, with no byte
// before or after it, nested at most maxTraceLineDepth deep. A line as the
// trace writer lays it out is checked in one fast pass (WrittenLineCheck);
// any other in one pass of a full scanner, in constant memory and bounded
// recursion, so that whatever later parses or prints the line can neither
// recurse without end nor fail on it.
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
  // Of a sound line's top-level members, the last of each name as the library
  // keeps it, when none of their names nor these strings holds an escape (else
  // `escaped` and none is set). The strings are views into the line.
  std::optional<std::uint64_t> frame;    // "frame" when an unsigned 64-bit integer
  std::optional<std::string_view> kind;  // "event" when a string
  std::optional<std::string_view> name;  // "name" when a string
  bool escaped = false;
};

TraceLineCheck CheckTraceLine(std::string_view line);
// The full scanner alone, for any line.
TraceLineCheck CheckAnyTraceLine(std::string_view line);

}  // namespace sim
