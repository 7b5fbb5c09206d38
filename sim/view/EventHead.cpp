#include "sim/view/EventHead.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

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
  return EventKind::Other;
}

[[noreturn]] void NotAnEvent(const std::string& reason) {
  throw std::runtime_error("not a trace event: " + reason);
}

EventHead HeadOf(std::optional<std::string_view> kind, std::optional<std::uint64_t> frame,
                 std::optional<std::string_view> name) {
  if (!kind) {
    NotAnEvent("no \"event\" kind");
  }
  EventHead head;
  head.kind = KindNamed(*kind);
  if (head.kind == EventKind::Header) {
    return head;
  }
  if (!frame) {
    NotAnEvent("no \"frame\" number");
  }
  head.frame = *frame;
  if (head.kind == EventKind::Native && name) {
    head.native = *name;
  }
  return head;
}

// Its fields as the JSON library decodes their escapes.
EventHead DecodeHead(std::string_view line) {
  const nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
  if (event.is_discarded() || !event.is_object()) {
    NotAnEvent("not a JSON object");
  }
  auto text = [&event](const char* field) -> std::optional<std::string_view> {
    const auto found = event.find(field);
    if (found == event.end() || !found->is_string()) {
      return std::nullopt;
    }
    return found->get_ref<const std::string&>();
  };
  const auto frame = event.find("frame");
  return HeadOf(text("event"),
                frame != event.end() && frame->is_number_unsigned()
                    ? std::optional(frame->get<std::uint64_t>())
                    : std::nullopt,
                text("name"));
}

}  // namespace

EventHead ReadEventHead(std::string_view line, const TraceLineCheck& check) {
  if (check.escaped) {
    return DecodeHead(line);
  }
  return HeadOf(check.kind, check.frame, check.name);
}

}  // namespace sim::view
