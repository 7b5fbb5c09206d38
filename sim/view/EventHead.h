// What the viewer's index needs of a trace line without decoding all of it:
// the frame, the event kind and, for a native call, the native's name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sim/trace/TraceLineCheck.h"

namespace sim::view {

enum class EventKind : std::uint8_t { Header, Native, Key, Wait, Frame, Other };

struct EventHead {
  EventKind kind = EventKind::Other;
  std::uint64_t frame = 0;  // not set for the header
  std::string native;       // empty but for a native call with a known name
};

// The head of a line its check found sound, from the facts the check noted,
// or the JSON library's where the check cannot tell. Throws std::runtime_error
// saying what is wrong for a line that is no trace event.
EventHead ReadEventHead(std::string_view line, const TraceLineCheck& check);

}  // namespace sim::view
