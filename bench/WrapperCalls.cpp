/*
 * Runs blocks of callsPerBlock native calls through their wrappers, with arguments read from
 * callArgs, and returns a sum where the native gives a result.
 */
#include "bench/CallPath.h"
#include "bench/Repeat.h"
#include "natives/Natives.h"

// flatten asks the compiler to inline the calls made in the body, the wrapper's included, where it
// can.
[[gnu::flatten]] std::uint32_t TimeraBlockThroughWrapper() {
  std::uint32_t sum = 0;
  RepeatInline<callsPerBlock>([&] { sum += TIMERA(); });
  return sum;
}

[[gnu::flatten]] void DrawRectBlockThroughWrapper() {
  const RectArgs& a = callArgs.rect;
  RepeatInline<callsPerBlock>(
      [&] { DRAW_RECT(a.x, a.y, a.width, a.height, a.red, a.green, a.blue, a.alpha); });
}

[[gnu::flatten]] void DrawSpriteBlockThroughWrapper() {
  const SpriteArgs& a = callArgs.sprite;
  RepeatInline<callsPerBlock>([&] {
    DRAW_SPRITE(a.texture, a.x, a.y, a.width, a.height, a.rotation, a.red, a.green, a.blue,
                a.alpha);
  });
}

[[gnu::flatten]] std::uint32_t IsAreaOccupiedBlockThroughWrapper() {
  const BoxArgs& a = callArgs.box;
  std::uint32_t found = 0;
  RepeatInline<callsPerBlock>(
      [&] { found += IS_AREA_OCCUPIED(a.x1, a.y1, a.z1, a.x2, a.y2, a.z2) ? 1 : 0; });
  return found;
}
