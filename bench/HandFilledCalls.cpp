// The least a caller can do: write the four header words and the used slots,
// call the host, read slot 0; and the same with the copy-back test a correct
// caller makes after every call, since the host may report vector results to
// copy back from any call (none of these natives has one, so the copy never
// runs).
#include <cstring>

#include "bench/CallPath.h"
#include "bench/HandFilledRecord.h"
#include "bench/Repeat.h"
#include "sim/scripthook/NativeCatalogue.h"

namespace {

constexpr NativeHash timeraHash = 0x45c8c188;
constexpr NativeHash drawRectHash = 0xdd2bfc77;
constexpr NativeHash drawSpriteHash = 0x1fec16b0;
// Each constant is checked against its name at compile time, so a mistyped hash stops the build
// instead of reaching another native.
static_assert(sim::HashNativeName("TIMERA") == timeraHash);
static_assert(sim::HashNativeName("DRAW_RECT") == drawRectHash);
static_assert(sim::HashNativeName("DRAW_SPRITE") == drawSpriteHash);

// Out of line and never reached here: what follows the test is the test alone.
[[gnu::noinline, gnu::cold]] void CopyBackVectors(NativeContext& context) {
  // Works from the last entry down: a count of 3 copies entries 2, 1 and 0. The count ends at 0,
  // so a second pass over the same record copies nothing.
  while (context.vectorFixupCount != 0) {
    // The remainder keeps the index inside the arrays even for a count above maxVectorFixups,
    // which then visits some entries more than once.
    std::uint32_t i = --context.vectorFixupCount % maxVectorFixups;
    std::memcpy(context.vectorTargets[i], &context.vectorTemps[i], 3 * sizeof(std::uint32_t));
  }
}

// The choice is settled at compile time: with false the body is empty, so a plain block and its
// tested twin differ by this test alone.
template <bool copyBackTest>
inline void AfterCall(NativeContext& context) {
  if constexpr (copyBackTest) {
    // FillHeader sets this count to 0 before the call, so a nonzero value here was put there
    // during it.
    if (context.vectorFixupCount != 0) {
      CopyBackVectors(context);
    }
  }
}

template <bool copyBackTest>
inline std::uint32_t Timera() {
  NativeContext context;
  FillHeader(context, 0);
  HostSpeedyInvoke(&context, timeraHash);
  AfterCall<copyBackTest>(context);
  // The result comes back where arguments go in, since FillHeader points both resultPtr and
  // argsPtr at argSlots.
  return context.argSlots[0];
}

template <bool copyBackTest>
inline void DrawRect(const RectArgs& a) {
  NativeContext context;
  // The count has to match the slots written below: 8 values, slots 0 to 7.
  FillHeader(context, 8);
  context.argSlots[0] = Bits(a.x);
  context.argSlots[1] = Bits(a.y);
  context.argSlots[2] = Bits(a.width);
  context.argSlots[3] = Bits(a.height);
  context.argSlots[4] = Bits(a.red);
  context.argSlots[5] = Bits(a.green);
  context.argSlots[6] = Bits(a.blue);
  context.argSlots[7] = Bits(a.alpha);
  HostSpeedyInvoke(&context, drawRectHash);
  AfterCall<copyBackTest>(context);
}

template <bool copyBackTest>
inline void DrawSprite(const SpriteArgs& a) {
  NativeContext context;
  FillHeader(context, 10);
  // The texture goes in as it is; Bits keeps a float's bit pattern, so 1.0f would arrive as
  // 0x3f800000 and not as 1.
  context.argSlots[0] = a.texture;
  context.argSlots[1] = Bits(a.x);
  context.argSlots[2] = Bits(a.y);
  context.argSlots[3] = Bits(a.width);
  context.argSlots[4] = Bits(a.height);
  context.argSlots[5] = Bits(a.rotation);
  context.argSlots[6] = Bits(a.red);
  context.argSlots[7] = Bits(a.green);
  context.argSlots[8] = Bits(a.blue);
  context.argSlots[9] = Bits(a.alpha);
  HostSpeedyInvoke(&context, drawSpriteHash);
  AfterCall<copyBackTest>(context);
}

template <bool copyBackTest>
inline bool IsAreaOccupied(const BoxArgs& a) {
  NativeContext context;
  FillHeader(context, 11);
  context.argSlots[0] = Bits(a.x1);
  context.argSlots[1] = Bits(a.y1);
  context.argSlots[2] = Bits(a.z1);
  context.argSlots[3] = Bits(a.x2);
  context.argSlots[4] = Bits(a.y2);
  context.argSlots[5] = Bits(a.z2);
  context.argSlots[6] = 0;
  context.argSlots[7] = 0;
  context.argSlots[8] = 1;
  context.argSlots[9] = 0;
  context.argSlots[10] = 0;
  HostSpeedyInvoke(&context, isAreaOccupiedHash);
  AfterCall<copyBackTest>(context);
  // Only the low byte counts as the answer, because slot 0 also carried the first argument. If it
  // went in as 1.5f (0x3fc00000) and a handler wrote a single zero byte, the slot would still be
  // nonzero, and only the mask makes it false.
  return (context.argSlots[0] & 0xffu) != 0;
}

// Radius 1.0 and the two integer 1s are the probe's constants.
inline void GetClosestChar(const ClosestCharArgs& a) {
  NativeContext context;
  FillHeader(context, 7);
  context.argSlots[0] = Bits(a.x);
  context.argSlots[1] = Bits(a.y);
  context.argSlots[2] = Bits(a.z);
  context.argSlots[3] = 0x3f800000;
  context.argSlots[4] = 1;
  context.argSlots[5] = 1;
  context.argSlots[6] = Bits(a.closest);
  HostSpeedyInvoke(&context, getClosestCharHash);
}

inline bool IsPlayerFreeAimingAtChar(const AimArgs& a) {
  NativeContext context;
  FillHeader(context, 2);
  context.argSlots[0] = a.player;
  context.argSlots[1] = a.ped;
  HostSpeedyInvoke(&context, isPlayerFreeAimingAtCharHash);
  return (context.argSlots[0] & 0xffu) != 0;
}

}  // namespace

// flatten inlines the calls made here where it can, and RepeatInline expands to callsPerBlock
// calls in a row, so no loop counter or wrapper call adds to the cost. Returning the sum keeps the
// slot reads in use; it wraps modulo 2^32.
[[gnu::flatten]] std::uint32_t TimeraBlockByHand() {
  std::uint32_t sum = 0;
  RepeatInline<callsPerBlock>([&] { sum += Timera<false>(); });
  return sum;
}

[[gnu::flatten]] void DrawRectBlockByHand() {
  RepeatInline<callsPerBlock>([] { DrawRect<false>(callArgs.rect); });
}

[[gnu::flatten]] void DrawSpriteBlockByHand() {
  RepeatInline<callsPerBlock>([] { DrawSprite<false>(callArgs.sprite); });
}

[[gnu::flatten]] std::uint32_t IsAreaOccupiedBlockByHand() {
  std::uint32_t found = 0;
  // Adds 1 for each true answer, so the total lies between 0 and callsPerBlock.
  RepeatInline<callsPerBlock>([&] { found += IsAreaOccupied<false>(callArgs.box) ? 1 : 0; });
  return found;
}

[[gnu::flatten]] std::uint32_t TimeraBlockByHandTested() {
  std::uint32_t sum = 0;
  RepeatInline<callsPerBlock>([&] { sum += Timera<true>(); });
  return sum;
}

[[gnu::flatten]] void DrawRectBlockByHandTested() {
  RepeatInline<callsPerBlock>([] { DrawRect<true>(callArgs.rect); });
}

[[gnu::flatten]] void DrawSpriteBlockByHandTested() {
  RepeatInline<callsPerBlock>([] { DrawSprite<true>(callArgs.sprite); });
}

[[gnu::flatten]] std::uint32_t IsAreaOccupiedBlockByHandTested() {
  std::uint32_t found = 0;
  RepeatInline<callsPerBlock>([&] { found += IsAreaOccupied<true>(callArgs.box) ? 1 : 0; });
  return found;
}

[[gnu::flatten]] void GetClosestCharBlockByHand() {
  // The host call is the whole work here: nothing is returned and slot 0 goes unread.
  RepeatInline<callsPerBlock>([] { GetClosestChar(callArgs.closestChar); });
}

[[gnu::flatten]] std::uint32_t IsPlayerFreeAimingAtCharBlockByHand() {
  std::uint32_t found = 0;
  RepeatInline<callsPerBlock>([&] { found += IsPlayerFreeAimingAtChar(callArgs.aim) ? 1 : 0; });
  return found;
}
