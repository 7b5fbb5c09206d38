// A native call as a handler of the substitute host sees it: typed reads of the
// slots, writes through out-arguments and the result, each recorded.
#pragma once

#include <cstdint>

#include "natives/NativeContext.h"
#include "sim/scripthook/Events.h"

namespace sim {

class NativeCall {
 public:
  NativeCall(NativeContext& context, NativeEvent& event) : context_(context), event_(event) {}

  std::uint32_t ArgCount() const { return static_cast<std::uint32_t>(event_.slots.size()); }
  std::uint32_t Word(std::uint32_t slot) const;
  std::int32_t Int(std::uint32_t slot) const { return static_cast<std::int32_t>(Word(slot)); }
  float Float(std::uint32_t slot) const;
  bool Bool(std::uint32_t slot) const { return (Word(slot) & 0xffu) != 0; }
  const std::string& Text(std::uint32_t slot) const;

  // Writes through the out-argument in the slot; throws for any other slot.
  void Write(std::uint32_t slot, std::uint32_t word);
  void WriteInt(std::uint32_t slot, std::int32_t value);
  void WriteFloat(std::uint32_t slot, float value);

  void Return(std::uint32_t word) { context_.argSlots[0] = word; }
  void ReturnInt(std::int32_t value) { Return(static_cast<std::uint32_t>(value)); }
  // Sets only the lowest byte, as a native returning a C++ bool does.
  void ReturnBool(bool value);

  // The raw record, for handlers that stand in for a host's vector fix-ups.
  NativeContext& Context() { return context_; }

 private:
  NativeContext& context_;
  NativeEvent& event_;
};

}  // namespace sim
