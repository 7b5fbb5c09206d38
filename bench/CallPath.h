// The four measured natives, each called through its wrapper and with the
// record filled by hand, and by hand alone the two other natives of the
// reticle's probe. A block makes the call `callsPerBlock` times in
// straight-line code, everything inlined, so that what is measured per call is
// the call itself and not the loop or the function around it.
#pragma once

#include <cstdint>

inline constexpr int callsPerBlock = 64;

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

struct ClosestCharArgs {
  float x, y, z;
  std::uint32_t* closest;
};

struct AimArgs {
  std::uint32_t player, ped;
};

// What every block passes, read from memory at each call.
struct CallArgs {
  RectArgs rect;
  SpriteArgs sprite;
  BoxArgs box;
  ClosestCharArgs closestChar;
  AimArgs aim;
};
extern CallArgs callArgs;

[[gnu::noinline]] std::uint32_t TimeraBlockThroughWrapper();
[[gnu::noinline]] void DrawRectBlockThroughWrapper();
[[gnu::noinline]] void DrawSpriteBlockThroughWrapper();
[[gnu::noinline]] std::uint32_t IsAreaOccupiedBlockThroughWrapper();

[[gnu::noinline]] std::uint32_t TimeraBlockByHand();
[[gnu::noinline]] void DrawRectBlockByHand();
[[gnu::noinline]] void DrawSpriteBlockByHand();
[[gnu::noinline]] std::uint32_t IsAreaOccupiedBlockByHand();
[[gnu::noinline]] void GetClosestCharBlockByHand();
// By hand with the copy-back test after each call that a correct caller makes.
[[gnu::noinline]] std::uint32_t TimeraBlockByHandTested();
[[gnu::noinline]] void DrawRectBlockByHandTested();
[[gnu::noinline]] void DrawSpriteBlockByHandTested();
[[gnu::noinline]] std::uint32_t IsAreaOccupiedBlockByHandTested();
[[gnu::noinline]] std::uint32_t IsPlayerFreeAimingAtCharBlockByHand();
