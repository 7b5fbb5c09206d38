#include "bench/CallPath.h"
#include "natives/Natives.h"

std::uint32_t TimeraThroughWrapper() {
  return TIMERA();
}

void DrawRectThroughWrapper(const RectArgs& a) {
  DRAW_RECT(a.x, a.y, a.width, a.height, a.red, a.green, a.blue, a.alpha);
}

void DrawSpriteThroughWrapper(const SpriteArgs& a) {
  DRAW_SPRITE(a.texture, a.x, a.y, a.width, a.height, a.rotation, a.red, a.green, a.blue, a.alpha);
}

bool IsAreaOccupiedThroughWrapper(const BoxArgs& a) {
  return IS_AREA_OCCUPIED(a.x1, a.y1, a.z1, a.x2, a.y2, a.z2);
}
