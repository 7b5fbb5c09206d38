/*
 * Reads text and writes results at the 32-bit addresses a plug-in leaves in its slots; Write also
 * keeps the written word in the call's record when there is one.
 */
#include "sim/scripthook/NativeCall.h"

#include <cstring>
#include <stdexcept>
#include <string>

namespace sim {

std::string_view TextAt(std::uint32_t address) {
  const char* text = reinterpret_cast<const char*>(static_cast<std::uintptr_t>(address));
  return text == nullptr ? std::string_view() : std::string_view(text, strnlen(text, maxTextBytes));
}

void NativeCall::ThrowUnfilled(std::uint32_t slot) {
  throw std::out_of_range("slot " + std::to_string(slot) + " was not filled");
}

void NativeCall::Write(std::uint32_t slot, std::uint32_t word) {
  // Word goes first: it throws for a slot beyond the filled ones before that slot can index the
  // signature or the record.
  std::uint32_t address = Word(slot);
  if (!IsOut(info_.args[slot])) {
    throw std::logic_error("slot " + std::to_string(slot) + " is not an out-argument");
  }
  std::memcpy(reinterpret_cast<void*>(static_cast<std::uintptr_t>(address)), &word, sizeof word);
  if (record_ != nullptr) {
    record_->slots[slot].written = word;
  }
}

void NativeCall::ReturnBool(bool value) {
  unsigned char byte = value ? 1 : 0;
  std::memcpy(&context_.argSlots[0], &byte, 1);
}

}  // namespace sim
