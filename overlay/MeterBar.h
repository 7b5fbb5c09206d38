// Where the special meter's bar stands and how it is drawn: the status bars
// draw it, and the simulator's renderer reads the meter back from its draw by
// the same figures.
#pragma once

#include <stdint.h>

struct BarColour {
  int32_t red;
  int32_t green;
  int32_t blue;
};

inline constexpr float specialBarLeft = 0.1503f;
// Units that would fill the whole screen width.
inline constexpr float specialBarScale = 2460.0f;
inline constexpr BarColour specialColour = {229, 211, 78};
// Of every bar's value; the backgrounds behind them have another.
inline constexpr int32_t barAlpha = 220;
