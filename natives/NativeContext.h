// The call record exchanged with the host, byte for byte as the host reads it.
#pragma once

#include <stddef.h>
#include <stdint.h>

using NativeHash = uint32_t;

struct NativeVector {
  uint32_t x;
  uint32_t y;
  uint32_t z;
  uint32_t unused;  // never copied back
};

struct NativeContext {
  uint32_t* resultPtr;  // always &argSlots[0]
  uint32_t argCount;
  uint32_t* argsPtr;  // always &argSlots[0]
  uint32_t vectorFixupCount;
  uint32_t* vectorTargets[4];
  NativeVector vectorTemps[4];
  uint32_t argSlots[16];
};

inline constexpr uint32_t maxNativeArgs = 16;
inline constexpr uint32_t maxVectorFixups = 4;

static_assert(sizeof(NativeVector) == 16);
static_assert(sizeof(NativeContext) == 160);
static_assert(offsetof(NativeContext, resultPtr) == 0);
static_assert(offsetof(NativeContext, argCount) == 4);
static_assert(offsetof(NativeContext, argsPtr) == 8);
static_assert(offsetof(NativeContext, vectorFixupCount) == 12);
static_assert(offsetof(NativeContext, vectorTargets) == 16);
static_assert(offsetof(NativeContext, vectorTemps) == 32);
static_assert(offsetof(NativeContext, argSlots) == 96);
