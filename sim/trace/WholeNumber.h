// A number that is the whole of a piece of text, in plain decimal digits.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

namespace sim {

// Nothing when text is empty, too big for T, or holds anything but the number.
template <typename T>
std::optional<T> WholeNumber(std::string_view text) {
  T number{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error != std::errc() || end != text.data() + text.size()) {
    return std::nullopt;
  }
  return number;
}

}  // namespace sim
