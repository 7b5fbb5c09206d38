// Pieces of a JSON line written straight at a pointer into a buffer that has
// room for them, each returning the end of what it wrote. The text is the JSON
// library's compact dump, byte for byte, with floats in their shortest form.
#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

#include "sim/trace/DecimalDigits.h"
#include "sim/trace/ShortestFloat.h"

namespace sim {

// Quotes around a string of n bytes, each escaped to at most 6.
constexpr std::size_t MaxJsonStringChars(std::size_t bytes) {
  return 2 + 6 * bytes;
}

// A string literal known at compile time, without its terminating zero.
template <std::size_t size>
inline char* Put(char* out, const char (&literal)[size]) {
  std::memcpy(out, literal, size - 1);
  return out + size - 1;
}

inline char* PutBool(char* out, bool value) {
  return value ? Put(out, "true") : Put(out, "false");
}

inline char* PutInt(char* out, std::int32_t value) {
  if (value < 0) {
    *out++ = '-';
  }
  return PutUnsigned(
      out, value < 0 ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value));
}

// "0x" and eight lower-case hex digits, in quotes.
char* PutHexWord(char* out, std::uint32_t word);

// Finite floats as numbers; NaN and the infinities, which JSON has no number
// for, as the strings "nan", "-nan", "inf" and "-inf". Takes room for
// maxFloatChars bytes whatever it keeps.
char* PutFloat(char* out, float value);

// In quotes, with '"', '\\' and control bytes escaped, and ill-formed UTF-8
// replaced by U+FFFD as the library replaces it: once for a byte that cannot
// begin a sequence, once for a sequence cut short by a byte or by the end.
char* PutString(char* out, std::string_view text);

}  // namespace sim
