// The reticle's march written by hand: the same probe points, taken in the same
// single-precision steps, with every record filled by hand and no copy-back
// test. Built as an object of its own, so that callgrind counts its
// instructions apart from the host's and from the handlers that answer it.
#pragma once

#include <cstdint>

struct MarchInput {
  float cameraX, cameraY, cameraZ;
  float dirX, dirY, dirZ;
  std::uint32_t playerIndex;
  std::uint32_t* candidate;
};

inline constexpr int marchSteps = 240;

// True when a probe finds a character the player aims at.
[[gnu::noinline]] bool MarchByHand(const MarchInput& input);
