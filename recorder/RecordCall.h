// What InvokeNative hands the recorder in the recorder build: the call's slots
// as the plug-in filled them, each slot's kind from its C++ type, and slot 0
// after the host's answer.
#pragma once

#include <stdint.h>

#include "recorder/Recorder.h"

template <typename Result, typename... Args>
inline void RecordCall(uint32_t hash, const uint32_t* asFilled, uint32_t result) {
  static constexpr SlotKind kinds[] = {slotKindOf<Args>..., SlotKind::Uint};
  RecordNativeCall(hash, asFilled, kinds, sizeof...(Args), resultKindOf<Result>, result);
}
