// The one routine that fills a call record, hands it to the host and reads it back.
#pragma once

#include "host/ScriptHook.h"
#include "natives/Encoding.h"
#include "natives/NativeContext.h"
#if defined(HALVENOR_RECORDER)
#include "recorder/RecordCall.h"
#endif

// The host may record vector results to copy back; entries go from the highest
// index down. A count above what the record holds is cut to the record's four.
inline void CopyBackVectors(NativeContext& context) {
  if (context.vectorFixupCount > maxVectorFixups) {
    context.vectorFixupCount = maxVectorFixups;
  }
  while (context.vectorFixupCount != 0) {
    uint32_t i = --context.vectorFixupCount;
    __builtin_memcpy(context.vectorTargets[i], &context.vectorTemps[i], 3 * sizeof(uint32_t));
  }
}

template <typename Result, typename... Args>
Result InvokeNative(unsigned int hash, Args... args) {
  static_assert(sizeof...(Args) <= maxNativeArgs);
  NativeContext context;  // deliberately not cleared: only what the call uses is written
  context.resultPtr = context.argSlots;
  context.argCount = sizeof...(Args);
  context.argsPtr = context.argSlots;
  context.vectorFixupCount = 0;
  [[maybe_unused]] uint32_t slot = 0;
  ((context.argSlots[slot++] = EncodeSlot(args)), ...);
#if defined(HALVENOR_RECORDER)
  uint32_t asFilled[sizeof...(Args) + 1];
  __builtin_memcpy(asFilled, context.argSlots, sizeof...(Args) * sizeof(uint32_t));
#endif
  NativeInvoke::SpeedyInvoke(&context, hash);
  if (context.vectorFixupCount != 0) {
    CopyBackVectors(context);
  }
#if defined(HALVENOR_RECORDER)
  RecordCall<Result, Args...>(hash, asFilled, context.argSlots[0]);
#endif
  if constexpr (!__is_same(Result, void)) {
    return DecodeResult<Result>(context.argSlots[0]);
  }
}
