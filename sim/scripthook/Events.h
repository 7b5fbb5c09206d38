// What the substitute host records of a plug-in's run, in the order it happened.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "sim/scripthook/NativeCatalogue.h"

namespace sim {

struct SlotRecord {
  std::uint32_t word = 0;                // as the plug-in filled it
  std::optional<std::uint32_t> written;  // what the host wrote through an out-argument
  std::string text;                      // the string a text slot pointed at
};

struct NativeEvent {
  std::uint64_t frame = 0;
  std::uint32_t hash = 0;
  const NativeInfo* info = nullptr;  // null for an unknown hash
  std::vector<SlotRecord> slots;
  std::optional<std::uint32_t> result;  // slot 0 after the call, for natives with a result
  std::string error;
};

struct KeyEvent {
  std::uint64_t frame = 0;
  int code = 0;
  std::int16_t state = 0;  // what GetKeyState answered
  bool Down() const { return state < 0; }
};

struct WaitEvent {
  std::uint64_t frame = 0;
  std::uint32_t milliseconds = 0;
};

using Event = std::variant<NativeEvent, KeyEvent, WaitEvent>;

}  // namespace sim
