// Filling a call record by hand, as a caller without the plug-in's wrappers
// would: the four header words, then each slot's raw bits.
#pragma once

#include <bit>
#include <cstdint>

#include "bench/HostEntry.h"
#include "sim/scripthook/NativeCatalogue.h"

constexpr NativeHash isAreaOccupiedHash = 0xc013972f;
constexpr NativeHash getClosestCharHash = 0x19ead428;
constexpr NativeHash isPlayerFreeAimingAtCharHash = 0xc9147ba8;
static_assert(sim::HashNativeName("IS_AREA_OCCUPIED") == isAreaOccupiedHash);
static_assert(sim::HashNativeName("GET_CLOSEST_CHAR") == getClosestCharHash);
static_assert(sim::HashNativeName("IS_PLAYER_FREE_AIMING_AT_CHAR") == isPlayerFreeAimingAtCharHash);

inline void FillHeader(NativeContext& context, std::uint32_t argCount) {
  context.resultPtr = context.argSlots;
  context.argCount = argCount;
  context.argsPtr = context.argSlots;
  context.vectorFixupCount = 0;
}

inline std::uint32_t Bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}
inline std::uint32_t Bits(std::int32_t value) {
  return static_cast<std::uint32_t>(value);
}
inline std::uint32_t Bits(std::uint32_t* address) {
  return static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(address));
}
