// Key reading through GetKeyState: a level test, and a latch that turns a held
// key into one press.
#pragma once

#include "host/Platform.h"
#if defined(HALVENOR_RECORDER)
#include "recorder/Recorder.h"
#endif

inline constexpr int rightMouseButtonKey = 0x02;
inline constexpr int tabKey = 0x09;
inline constexpr int f3Key = 0x72;
inline constexpr int f4Key = 0x73;

// Down while the high-order bit is set; the toggle bit is never looked at.
inline bool IsKeyDown(int virtualKey) {
  short state = GetKeyState(virtualKey);
#if defined(HALVENOR_RECORDER)
  RecordKeyRead(virtualKey, state);
#endif
  return state < 0;
}

// Reports a press on the first frame the key is seen down, and again only after
// a frame in which it was seen up.
inline bool KeyLatch(bool& latch, int virtualKey) {
  if (!IsKeyDown(virtualKey)) {
    latch = false;
    return false;
  }
  if (latch) {
    return false;
  }
  latch = true;
  return true;
}
