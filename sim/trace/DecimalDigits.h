// Unsigned integers in decimal, written two digits at a time from a table
// straight at a pointer into a buffer with room for them. No standard library:
// the recorder build of the plug-in writes its numbers with these too.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace sim {

inline constexpr int decimalDigitsOf32 = 10;
inline constexpr int decimalDigitsOf64 = 20;

// "00" to "99", each pair at twice its value.
inline constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

inline constexpr uint32_t powersOf10[decimalDigitsOf32] = {
    1u, 10u, 100u, 1000u, 10000u, 100000u, 1000000u, 10000000u, 100000000u, 1000000000u};

// From the bit length, log10(2) being about 1233 / 4096: one too many at most.
inline int DigitCount(uint32_t value) {
  int bits = 32 - __builtin_clz(value | 1);
  int count = ((bits * 1233) >> 12) + 1;
  return count - (count > 1 && value < powersOf10[count - 1] ? 1 : 0);
}

// The last `count` digits of `value`, with leading zeros, at out[0] to out[count - 1].
inline void PutDigits(char* out, uint32_t value, int count) {
  char* at = out + count;
  while (at - out >= 2) {
    at -= 2;
    __builtin_memcpy(at, &digitPairs[2 * (value % 100)], 2);
    value /= 100;
  }
  if (at != out) {
    *out = static_cast<char>('0' + value % 10);
  }
}

inline char* PutUnsigned(char* out, uint32_t value) {
  int count = DigitCount(value);
  PutDigits(out, value, count);
  return out + count;
}

// Divides value by 100 and returns the remainder, in 32-bit steps of 16 bits
// each: the plug-in's Microsoft-ABI build has no runtime helper for 64-bit
// division.
inline uint32_t DivideBy100(uint64_t& value) {
  uint64_t quotient = 0;
  uint32_t rest = 0;
  for (int shift = 48; shift >= 0; shift -= 16) {
    uint32_t part = (rest << 16) | static_cast<uint32_t>((value >> shift) & 0xffffu);
    quotient = (quotient << 16) | (part / 100);
    rest = part % 100;
  }
  value = quotient;
  return rest;
}

// Values above 32 bits take the slow way.
inline char* PutUnsigned(char* out, uint64_t value) {
  if (value <= UINT32_MAX) {
    return PutUnsigned(out, static_cast<uint32_t>(value));
  }
  char digits[decimalDigitsOf64];
  char* at = digits + decimalDigitsOf64;
  while (value > UINT32_MAX) {
    at -= 2;
    __builtin_memcpy(at, &digitPairs[2 * DivideBy100(value)], 2);
  }
  out = PutUnsigned(out, static_cast<uint32_t>(value));
  size_t rest = static_cast<size_t>(digits + decimalDigitsOf64 - at);
  __builtin_memcpy(out, at, rest);
  return out + rest;
}

// At least two digits, as an exponent is written.
inline char* PutTwoOrThreeDigits(char* out, uint32_t value) {
  if (value >= 100) {
    *out++ = static_cast<char>('0' + value / 100);
    value %= 100;
  }
  __builtin_memcpy(out, &digitPairs[2 * value], 2);
  return out + 2;
}

}  // namespace sim
