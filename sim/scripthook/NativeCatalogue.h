// The natives the substitute host knows: name, hash and signature of each, so
// that it can record and decode what a plug-in passes.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace sim {

enum class ArgKind : std::uint8_t {
  Int,
  Uint,
  Float,
  Bool,
  Text,
  Handle,
  OutInt,
  OutFloat,
  OutHandle
};
enum class ResultKind : std::uint8_t { None, Int, Uint, Bool, Handle };

constexpr bool IsOut(ArgKind kind) {
  return kind == ArgKind::OutInt || kind == ArgKind::OutFloat || kind == ArgKind::OutHandle;
}

struct NativeInfo {
  std::string_view name;  // upper case, as the game's documentation writes it
  std::uint32_t hash;
  std::vector<ArgKind> args;
  ResultKind result;
  std::vector<std::string_view> argNames;  // one a slot, in the game's words
  std::size_t index = 0;                   // its place in the catalogue, for tables kept beside it
};

// Jenkins one-at-a-time over the lower-case name: the game's native hash.
constexpr std::uint32_t HashNativeName(std::string_view name) {
  std::uint32_t hash = 0;
  for (char c : name) {
    if (c >= 'A' && c <= 'Z') {
      c = static_cast<char>(c - 'A' + 'a');
    }
    hash += static_cast<unsigned char>(c);
    hash += hash << 10;
    hash ^= hash >> 6;
  }
  hash += hash << 3;
  hash ^= hash >> 11;
  hash += hash << 15;
  return hash;
}

const std::vector<NativeInfo>& NativeCatalogue();
// Null for a hash the host does not know.
const NativeInfo* FindNative(std::uint32_t hash);
// By name, in any case, as the game's hash takes it; null for a name the host
// does not know. Every name a user gives (diff --only, the viewer) goes through this.
const NativeInfo* FindNativeNamed(std::string_view name);

}  // namespace sim
