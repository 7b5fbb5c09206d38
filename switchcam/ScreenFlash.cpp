#include "switchcam/ScreenFlash.h"
#include "host/OverlayState.h"

namespace {

constexpr float lowestInt32 = -2147483648.0f;

// Truncated toward zero. Read far past the flash, timer B gives an alpha below
// int32's range: it is held at the lowest value, the x86 conversion's own answer.
int32_t FlashAlpha(float sinceRestart) {
  float alpha = -255.0f / state.flashDuration * sinceRestart + 255.0f;
  return alpha < lowestInt32 ? INT32_MIN : static_cast<int32_t>(alpha);
}

}  // namespace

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
  DRAW_RECT(0.0f, 0.0f, 2.0f, 2.0f, 255, 255, 255, FlashAlpha(sinceRestart));
}
