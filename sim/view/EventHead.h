// What the viewer's index needs of a trace line without decoding all of it:
// the frame, the event kind and, for a native call, the native's name.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace sim::view {

enum class EventKind : std::uint8_t { Header, Native, Key, Wait, Frame, Other };

struct EventHead {
  EventKind kind = EventKind::Other;
  std::uint64_t frame = 0;  // not set for the header
  std::string native;       // empty but for a native call with a known name
};

// Reads the head the trace writer puts first ({"frame":N,"event":"...","name":...)
// without decoding the rest of the line; any other line is decoded in full.
// Throws std::runtime_error saying what is wrong for a line that is no trace event.
EventHead ReadEventHead(std::string_view line);

}  // namespace sim::view
