// Unsigned integers in decimal, written two digits at a time from a table
// straight at a pointer into a buffer with room for them.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace sim {

inline constexpr int decimalDigitsOf32 = 10;
inline constexpr int decimalDigitsOf64 = 20;

// "00" to "99", each pair at twice its value.
inline constexpr std::array<char, 200> digitPairs = [] {
  std::array<char, 200> pairs{};
  for (int value = 0; value < 100; ++value) {
    pairs[2 * value] = static_cast<char>('0' + value / 10);
    pairs[2 * value + 1] = static_cast<char>('0' + value % 10);
  }
  return pairs;
}();

inline constexpr std::array<std::uint32_t, decimalDigitsOf32> powersOf10 = {
    1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u, 1000000000u};

// From the bit length, log10(2) being about 1233 / 4096: one too many at most.
inline int DigitCount(std::uint32_t value) {
  int bits = 32 - __builtin_clz(value | 1);
  int count = ((bits * 1233) >> 12) + 1;
  return count - (count > 1 && value < powersOf10[count - 1] ? 1 : 0);
}

// The last `count` digits of `value`, with leading zeros, at out[0] to out[count - 1].
inline void PutDigits(char* out, std::uint32_t value, int count) {
  char* at = out + count;
  while (at - out >= 2) {
    at -= 2;
    std::memcpy(at, &digitPairs[2 * (value % 100)], 2);
    value /= 100;
  }
  if (at != out) {
    *out = static_cast<char>('0' + value % 10);
  }
}

inline char* PutUnsigned(char* out, std::uint32_t value) {
  int count = DigitCount(value);
  PutDigits(out, value, count);
  return out + count;
}

// Values above 32 bits take the slow way through 64-bit division.
inline char* PutUnsigned(char* out, std::uint64_t value) {
  if (value <= UINT32_MAX) {
    return PutUnsigned(out, static_cast<std::uint32_t>(value));
  }
  char digits[decimalDigitsOf64];
  char* at = digits + decimalDigitsOf64;
  while (value > UINT32_MAX) {
    at -= 2;
    std::memcpy(at, &digitPairs[2 * (value % 100)], 2);
    value /= 100;
  }
  out = PutUnsigned(out, static_cast<std::uint32_t>(value));
  std::size_t rest = static_cast<std::size_t>(digits + decimalDigitsOf64 - at);
  std::memcpy(out, at, rest);
  return out + rest;
}

// At least two digits, as an exponent is written.
inline char* PutTwoOrThreeDigits(char* out, std::uint32_t value) {
  if (value >= 100) {
    *out++ = static_cast<char>('0' + value / 100);
    value %= 100;
  }
  std::memcpy(out, &digitPairs[2 * value], 2);
  return out + 2;
}

}  // namespace sim
