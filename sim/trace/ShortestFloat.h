// The shortest decimal that reads back as the same single-precision value,
// laid out as std::to_chars(float) lays it out: fixed or scientific, whichever
// is shorter, fixed on a tie, a whole number in fixed as its exact value, and
// "inf", "nan" with their signs. The trace writes many floats a line, and this
// costs a fraction of the standard library's routine. It uses no standard
// library, so that the recorder build of the plug-in writes its floats with it.
#pragma once

#include <stddef.h>

namespace sim {

// A sign, nine digits and a point, and an exponent or "0.000": 15 bytes at most.
inline constexpr size_t maxFloatChars = 16;

// Writes at most maxFloatChars bytes at `out` and returns the end.
char* PutShortestFloat(char* out, float value);

}  // namespace sim
