/*
 * Fades a white rectangle from alpha 255 to 0 as timer B nears flashDuration, 127 at 25 of 50 ms,
 * then zeroes the duration.
 */
#include "host/OverlayState.h"
#include "switchcam/ScreenFlash.h"

void DrawFlash() {
  if (state.flashDuration <= 0.0f) {
    return;
  }
  float elapsed = static_cast<float>(TIMERB());
  if (!(state.flashDuration > elapsed)) {
    state.flashDuration = 0.0f;
    return;
  }
  float sinceRestart = static_cast<float>(TIMERB());
  int32_t alpha = static_cast<int32_t>(-255.0f / state.flashDuration * sinceRestart + 255.0f);
  DRAW_RECT(0.0f, 0.0f, 2.0f, 2.0f, 255, 255, 255, alpha);
}
