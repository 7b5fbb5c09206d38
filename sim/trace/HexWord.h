// A 32-bit word as the trace and the world's errors write it: "0x" and eight
// lower-case hex digits.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace sim {

inline std::string HexWord(std::uint32_t word) {
  char text[11];
  std::snprintf(text, sizeof text, "0x%08x", word);
  return text;
}

}  // namespace sim
