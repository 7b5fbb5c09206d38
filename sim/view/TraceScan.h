// One pass over a trace from start to end, a block at a time, so that a trace
// of gigabytes is read in the memory of a block and its longest line.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string_view>

namespace sim::view {

struct ScannedLine {
  std::uint64_t number = 0;  // counting from 1
  std::uint64_t offset = 0;  // of its first byte in the file
  std::string_view text;     // without the line end
};

// Longer lines are refused: no trace writer makes them, and they would unbound memory.
inline constexpr std::size_t longestTraceLine = 4u << 20;

// Hands every line to visit in order, then returns the file's size. Throws
// std::runtime_error "FILE: reason" when the file cannot be read, and
// "FILE:LINE: reason" for an over-long line or what visit throws as std::runtime_error.
std::uint64_t ScanTraceLines(const std::filesystem::path& trace,
                             const std::function<void(const ScannedLine&)>& visit);

}  // namespace sim::view
