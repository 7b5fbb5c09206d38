// How each kind of value occupies a 32-bit slot of the call record, and how a
// result is read back from slot 0.
#pragma once

#include <stdint.h>

inline uint32_t EncodeInt(int32_t value) {
  return static_cast<uint32_t>(value);
}
inline uint32_t EncodeUint(uint32_t value) {
  return value;
}
inline uint32_t EncodeFloat(float value) {
  return __builtin_bit_cast(uint32_t, value);
}
// A cleared word whose lowest byte carries the flag.
inline uint32_t EncodeBool(bool value) {
  return value ? 1u : 0u;
}
inline uint32_t EncodeAddress(const void* address) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(address));
}

inline uint32_t EncodeSlot(int32_t value) {
  return EncodeInt(value);
}
inline uint32_t EncodeSlot(uint32_t value) {
  return EncodeUint(value);
}
inline uint32_t EncodeSlot(float value) {
  return EncodeFloat(value);
}
inline uint32_t EncodeSlot(bool value) {
  return EncodeBool(value);
}
inline uint32_t EncodeSlot(const char* text) {
  return EncodeAddress(text);
}
template <typename T>
inline uint32_t EncodeSlot(T* out) {
  return EncodeAddress(out);
}

template <typename Result>
Result DecodeResult(uint32_t word);
template <>
inline int32_t DecodeResult<int32_t>(uint32_t word) {
  return static_cast<int32_t>(word);
}
template <>
inline uint32_t DecodeResult<uint32_t>(uint32_t word) {
  return word;
}
// Only the lowest byte counts: the upper three may still hold the argument
// that slot 0 carried into the call.
template <>
inline bool DecodeResult<bool>(uint32_t word) {
  return (word & 0xffu) != 0;
}
