// A native call as a handler of the substitute host sees it: typed reads of the
// slots as the plug-in filled them, writes through out-arguments and the
// result, and, while the host records, each write kept in the call's record.
#pragma once

#include <bit>
#include <cstdint>
#include <string_view>

#include "natives/NativeContext.h"
#include "sim/scripthook/Events.h"

namespace sim {

// The longest text the host reads from a slot.
inline constexpr std::size_t maxTextBytes = 255;

// The text at the address in a text slot, up to maxTextBytes; empty for null.
std::string_view TextAt(std::uint32_t address);

class NativeCall {
 public:
  // `words` are the `count` slots as filled; `record` is null while the host
  // records nothing.
  NativeCall(NativeContext& context, const NativeInfo& info, const std::uint32_t* words,
             std::uint32_t count, NativeEvent* record)
      : context_(context), info_(info), words_(words), count_(count), record_(record) {}

  std::uint32_t ArgCount() const { return count_; }
  std::uint32_t Word(std::uint32_t slot) const {
    if (slot >= count_) {
      ThrowUnfilled(slot);
    }
    return words_[slot];
  }
  std::int32_t Int(std::uint32_t slot) const { return static_cast<std::int32_t>(Word(slot)); }
  float Float(std::uint32_t slot) const { return std::bit_cast<float>(Word(slot)); }
  bool Bool(std::uint32_t slot) const { return (Word(slot) & 0xffu) != 0; }
  std::string_view Text(std::uint32_t slot) const { return TextAt(Word(slot)); }

  // Writes through the out-argument in the slot; throws for any other slot.
  void Write(std::uint32_t slot, std::uint32_t word);
  void WriteInt(std::uint32_t slot, std::int32_t value) {
    Write(slot, static_cast<std::uint32_t>(value));
  }
  void WriteFloat(std::uint32_t slot, float value) {
    Write(slot, std::bit_cast<std::uint32_t>(value));
  }

  void Return(std::uint32_t word) { context_.argSlots[0] = word; }
  void ReturnInt(std::int32_t value) { Return(static_cast<std::uint32_t>(value)); }
  // Sets only the lowest byte, as a native returning a C++ bool does.
  void ReturnBool(bool value);

  // The raw record, for handlers that stand in for a host's vector fix-ups.
  NativeContext& Context() { return context_; }

 private:
  [[noreturn]] static void ThrowUnfilled(std::uint32_t slot);

  NativeContext& context_;
  const NativeInfo& info_;
  const std::uint32_t* words_;
  std::uint32_t count_;
  NativeEvent* record_;
};

}  // namespace sim
