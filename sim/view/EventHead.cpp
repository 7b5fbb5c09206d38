/*
 * Turns one checked trace line into the small head that the frame index takes, using the facts the
 * check already noted and parsing the line itself only when there are none.
 */
#include "sim/view/EventHead.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "sim/diff/EventFacts.h"

namespace sim::view {

namespace {

EventKind KindNamed(std::string_view name) {
  if (name == "native") {
    return EventKind::Native;
  }
  if (name == "key") {
    return EventKind::Key;
  }
  if (name == "wait") {
    return EventKind::Wait;
  }
  if (name == "frame") {
    return EventKind::Frame;
  }
  if (name == "header") {
    return EventKind::Header;
  }
  // An unknown name is no error: the event still counts towards its frame.
  return EventKind::Other;
}

// Of a trace event's facts, which name a kind, and a frame but for the header.
EventHead HeadOf(std::string_view kind, std::optional<std::uint64_t> frame,
                 std::optional<std::string_view> name) {
  EventHead head;
  head.kind = KindNamed(kind);
  head.frame = frame.value_or(0);
  // Copied into the head's own string, so the head can outlive the line and the facts it came
  // from.
  head.native = name.value_or("");
  return head;
}

}  // namespace

EventHead ReadEventHead(std::string_view line, const TraceLineCheck& check) {
  if (std::optional<NotedEventFacts> noted = NotedFacts(check)) {
    return HeadOf(noted->kind, noted->frame, noted->name);
  }
  try {
    const EventFacts facts = ReadEventFacts(line);
    return HeadOf(facts.kind, facts.frame, facts.name);
  } catch (const std::invalid_argument& error) {
    // Rethrown as the one exception type that ReadEventHead promises for a bad line.
    throw std::runtime_error(std::string("not a trace event: ") + error.what());
  }
}

}  // namespace sim::view
