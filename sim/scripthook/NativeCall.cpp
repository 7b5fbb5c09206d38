#include "sim/scripthook/NativeCall.h"

#include <bit>
#include <cstring>
#include <stdexcept>

namespace sim {

std::uint32_t NativeCall::Word(std::uint32_t slot) const {
  if (slot >= ArgCount()) {
    throw std::out_of_range("slot " + std::to_string(slot) + " was not filled");
  }
  return event_.slots[slot].word;
}

float NativeCall::Float(std::uint32_t slot) const {
  return std::bit_cast<float>(Word(slot));
}

const std::string& NativeCall::Text(std::uint32_t slot) const {
  Word(slot);
  return event_.slots[slot].text;
}

void NativeCall::Write(std::uint32_t slot, std::uint32_t word) {
  std::uint32_t address = Word(slot);
  if (event_.info == nullptr || !IsOut(event_.info->args[slot])) {
    throw std::logic_error("slot " + std::to_string(slot) + " is not an out-argument");
  }
  std::memcpy(reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), &word, sizeof word);
  event_.slots[slot].written = word;
}

void NativeCall::WriteInt(std::uint32_t slot, std::int32_t value) {
  Write(slot, static_cast<std::uint32_t>(value));
}

void NativeCall::WriteFloat(std::uint32_t slot, float value) {
  Write(slot, std::bit_cast<std::uint32_t>(value));
}

void NativeCall::ReturnBool(bool value) {
  unsigned char byte = value ? 1 : 0;
  std::memcpy(&context_.argSlots[0], &byte, 1);
}

}  // namespace sim
