// What the comparison needs of every trace line before it compares any:
// that the line is a trace event, its kind, its frame and the native it
// calls. Read without building the event, which costs half as much.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sim/trace/TraceLineCheck.h"

namespace sim {

struct EventFacts {
  std::string kind;                    // "native", "key", "wait", "frame", "header"
  std::optional<std::uint64_t> frame;  // none for the header
  std::optional<std::string> name;     // a native's, when the world knew it
};

// Throws std::invalid_argument saying why the line is not a trace event: not
// JSON, not an object, no "event" kind, or (but for the header) no "frame" number.
EventFacts ReadEventFacts(std::string_view line);

// The same facts as the reader's check of the line noted them, as views into
// the line; none where the check cannot tell (names spelt with escapes) or the
// line is no trace event, which ReadEventFacts then reads and names.
struct NotedEventFacts {
  std::string_view kind;
  std::optional<std::uint64_t> frame;
  std::optional<std::string_view> name;
};
std::optional<NotedEventFacts> NotedFacts(const TraceLineCheck& check);

}  // namespace sim
