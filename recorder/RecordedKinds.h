// The kind of each argument slot and of the result, read off the C++ types
// the native's wrapper passes: what the recorder needs to write a call as the
// trace writes it.
#pragma once

#include <stdint.h>

enum class SlotKind : uint8_t { Int, Uint, Float, Bool, Text, OutInt, OutFloat, OutHandle };
enum class ResultKind : uint8_t { None, Int, Uint, Bool };

template <typename T>
inline constexpr SlotKind slotKindOf = SlotKind::Uint;  // handles and unsigned words
template <>
inline constexpr SlotKind slotKindOf<int32_t> = SlotKind::Int;
template <>
inline constexpr SlotKind slotKindOf<float> = SlotKind::Float;
template <>
inline constexpr SlotKind slotKindOf<bool> = SlotKind::Bool;
template <>
inline constexpr SlotKind slotKindOf<const char*> = SlotKind::Text;
template <>
inline constexpr SlotKind slotKindOf<int32_t*> = SlotKind::OutInt;
template <>
inline constexpr SlotKind slotKindOf<float*> = SlotKind::OutFloat;
template <>
inline constexpr SlotKind slotKindOf<uint32_t*> = SlotKind::OutHandle;

template <typename T>
inline constexpr ResultKind resultKindOf = ResultKind::Uint;
template <>
inline constexpr ResultKind resultKindOf<void> = ResultKind::None;
template <>
inline constexpr ResultKind resultKindOf<int32_t> = ResultKind::Int;
template <>
inline constexpr ResultKind resultKindOf<bool> = ResultKind::Bool;

inline constexpr bool IsOutKind(SlotKind kind) {
  return kind == SlotKind::OutInt || kind == SlotKind::OutFloat || kind == SlotKind::OutHandle;
}
