// A white full-screen flash that fades out over script timer B.
#pragma once

#include "host/OverlayState.h"

inline constexpr float flashMilliseconds = 50.0f;

// Begins a flash at full strength, whether or not one is under way.
inline void StartFlash() {
  state.flashDuration = flashMilliseconds;
  SETTIMERB();
}

void DrawFlash();
