// The shortest decimal that reads back as the same single-precision value,
// laid out as std::to_chars(float) lays it out: fixed or scientific, whichever
// is shorter, fixed on a tie, a whole number in fixed as its exact value, and
// "inf", "nan" with their signs. The trace writes many floats a line, and this
// costs a fraction of the standard library's routine.
#pragma once

#include <cstddef>
#include <string>

namespace sim {

// A sign, nine digits and a point, and an exponent or "0.000": 15 bytes at most.
inline constexpr std::size_t maxFloatChars = 16;

// Writes at most maxFloatChars bytes at `out` and returns the end.
char* PutShortestFloat(char* out, float value);

std::string ShortestFloat(float value);

}  // namespace sim
