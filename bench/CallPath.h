// The four measured natives, each called once through its wrapper and once by
// filling the record by hand. Out of line, so that the benchmark and callgrind
// see exactly one call per invocation.
#pragma once

#include <cstdint>

struct RectArgs {
  float x, y, width, height;
  std::int32_t red, green, blue, alpha;
};

struct SpriteArgs {
  std::uint32_t texture;
  float x, y, width, height, rotation;
  std::int32_t red, green, blue, alpha;
};

struct BoxArgs {
  float x1, y1, z1, x2, y2, z2;
};

[[gnu::noinline]] std::uint32_t TimeraThroughWrapper();
[[gnu::noinline]] void DrawRectThroughWrapper(const RectArgs& args);
[[gnu::noinline]] void DrawSpriteThroughWrapper(const SpriteArgs& args);
[[gnu::noinline]] bool IsAreaOccupiedThroughWrapper(const BoxArgs& args);

[[gnu::noinline]] std::uint32_t TimeraByHand();
[[gnu::noinline]] void DrawRectByHand(const RectArgs& args);
[[gnu::noinline]] void DrawSpriteByHand(const SpriteArgs& args);
[[gnu::noinline]] bool IsAreaOccupiedByHand(const BoxArgs& args);
