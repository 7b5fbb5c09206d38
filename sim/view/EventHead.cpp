#include "sim/view/EventHead.h"

#include <charconv>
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

bool Take(std::string_view& rest, std::string_view expected) {
  if (!rest.starts_with(expected)) {
    return false;
  }
  rest.remove_prefix(expected.size());
  return true;
}

// A JSON string without escapes, up to its closing quote.
std::optional<std::string_view> TakePlainString(std::string_view& rest) {
  const std::size_t end = rest.find_first_of("\"\\");
  if (end == std::string_view::npos || rest[end] != '"') {
    return std::nullopt;
  }
  std::string_view text = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return text;
}

// The head exactly as the trace writer lays it out, or nothing.
std::optional<EventHead> ReadWrittenHead(std::string_view rest) {
  EventHead head;
  if (!rest.ends_with('}') || !Take(rest, "{\"frame\":")) {
    return std::nullopt;
  }
  auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), head.frame);
  const bool leadingZero = rest.front() == '0' && end - rest.data() > 1;
  if (error != std::errc() || end == rest.data() || leadingZero) {
    return std::nullopt;
  }
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  std::optional<std::string_view> kind;
  if (!Take(rest, ",\"event\":\"") || !(kind = TakePlainString(rest))) {
    return std::nullopt;
  }
  head.kind = KindNamed(*kind);
  if (head.kind == EventKind::Header) {
    return std::nullopt;
  }
  if (head.kind == EventKind::Native) {
    if (Take(rest, ",\"name\":null")) {
      return head;
    }
    std::optional<std::string_view> name;
    if (!Take(rest, ",\"name\":\"") || !(name = TakePlainString(rest))) {
      return std::nullopt;
    }
    head.native = *name;
  }
  return head;
}

[[noreturn]] void NotAnEvent(const std::string& reason) {
  throw std::runtime_error("not a trace event: " + reason);
}

EventHead DecodeHead(std::string_view line) {
  nlohmann::json event = nlohmann::json::parse(line, nullptr, false);
  if (event.is_discarded() || !event.is_object()) {
    NotAnEvent("not a JSON object");
  }
  const auto kind = event.find("event");
  if (kind == event.end() || !kind->is_string()) {
    NotAnEvent("no \"event\" kind");
  }
  EventHead head;
  head.kind = KindNamed(kind->get<std::string>());
  if (head.kind == EventKind::Header) {
    return head;
  }
  const auto frame = event.find("frame");
  if (frame == event.end() || !frame->is_number_unsigned()) {
    NotAnEvent("no \"frame\" number");
  }
  head.frame = frame->get<std::uint64_t>();
  const auto name = event.find("name");
  if (head.kind == EventKind::Native && name != event.end() && name->is_string()) {
    head.native = name->get<std::string>();
  }
  return head;
}

}  // namespace

EventHead ReadEventHead(std::string_view line) {
  if (std::optional<EventHead> head = ReadWrittenHead(line)) {
    return *head;
  }
  return DecodeHead(line);
}

}  // namespace sim::view
