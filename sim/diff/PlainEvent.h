// A fast, strict look at a trace line as the trace writer writes it: a JSON
// object with no whitespace, no \u escape and ASCII text only. Such a line is
// checked as JSON in one pass without building anything, and its top-level
// "frame", "event" and "name" come back as views into the line. Any other
// line, well-formed or not, is left to the JSON library, so that its verdict
// and its words stay the library's.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace sim {

struct PlainEvent {
  // Each the field's last value at the top level, when of the type named;
  // none when absent or of another type.
  std::optional<std::uint64_t> frame;    // a whole number
  std::optional<std::string_view> kind;  // "event", a string
  std::optional<std::string_view> name;  // a string
};

// None when the line is not certainly well-formed JSON of that plain form.
std::optional<PlainEvent> ReadPlainEvent(std::string_view line);

}  // namespace sim
