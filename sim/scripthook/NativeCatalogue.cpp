#include "sim/scripthook/NativeCatalogue.h"

#include <array>
#include <cctype>
#include <stdexcept>

namespace sim {

namespace {

using enum ArgKind;
constexpr ResultKind none = ResultKind::None;

NativeInfo Native(std::string_view name, std::vector<ArgKind> args, ResultKind result) {
  return NativeInfo{name, HashNativeName(name), std::move(args), result};
}

// clang-format off
std::vector<NativeInfo> BuildCatalogue() {
  return {
    Native("GET_PLAYER_ID", {}, ResultKind::Int),
    Native("CONVERT_INT_TO_PLAYERINDEX", {Int}, ResultKind::Handle),
    Native("GET_PLAYER_CHAR", {Handle, OutHandle}, none),
    Native("GET_CHAR_HEALTH", {Handle, OutInt}, none),
    Native("GET_CHAR_ARMOUR", {Handle, OutInt}, none),
    Native("ADD_ARMOUR_TO_CHAR", {Handle, Int}, none),
    Native("IS_CHAR_IN_ANY_CAR", {Handle}, ResultKind::Bool),
    Native("GET_CHAR_COORDINATES", {Handle, OutFloat, OutFloat, OutFloat}, none),
    Native("SET_CHAR_COORDINATES", {Handle, Float, Float, Float}, none),
    Native("SET_CHAR_FIRE_DAMAGE_MULTIPLIER", {Handle, Float}, none),
    Native("IS_WANTED_LEVEL_GREATER", {Handle, Int}, ResultKind::Bool),
    Native("IS_PLAYER_FREE_AIMING_AT_CHAR", {Handle, Handle}, ResultKind::Bool),
    Native("GET_CLOSEST_CHAR", {Float, Float, Float, Float, Int, Int, OutHandle}, ResultKind::Bool),
    Native("IS_AREA_OCCUPIED", {Float, Float, Float, Float, Float, Float, Bool, Bool, Bool, Bool, Bool}, ResultKind::Bool),
    Native("GET_GROUND_Z_FOR_3D_COORD", {Float, Float, Float, OutFloat}, none),
    Native("GENERATE_RANDOM_FLOAT_IN_RANGE", {Float, Float, OutFloat}, none),
    Native("LOAD_TXD", {Text}, ResultKind::Handle),
    Native("GET_TEXTURE", {Handle, Text}, ResultKind::Handle),
    Native("DRAW_RECT", {Float, Float, Float, Float, Int, Int, Int, Int}, none),
    Native("DRAW_SPRITE", {Handle, Float, Float, Float, Float, Float, Int, Int, Int, Int}, none),
    Native("HIDE_HUD_AND_RADAR_THIS_FRAME", {}, none),
    Native("SET_TIME_SCALE", {Float}, none),
    Native("SET_TIMECYCLE_MODIFIER", {Text}, none),
    Native("CLEAR_TIMECYCLE_MODIFIER", {}, none),
    Native("SETTIMERA", {Int}, none),
    Native("SETTIMERB", {Int}, none),
    Native("TIMERA", {}, ResultKind::Uint),
    Native("TIMERB", {}, ResultKind::Uint),
    Native("GET_GAME_CAM", {OutHandle}, none),
    Native("DOES_CAM_EXIST", {Handle}, ResultKind::Bool),
    Native("GET_CAM_POS", {Handle, OutFloat, OutFloat, OutFloat}, none),
    Native("GET_CAM_ROT", {Handle, OutFloat, OutFloat, OutFloat}, none),
    Native("CREATE_CAM", {Int, OutHandle}, none),
    Native("SET_CAM_POS", {Handle, Float, Float, Float}, none),
    Native("SET_CAM_ROT", {Handle, Float, Float, Float}, none),
    Native("SET_CAM_PROPAGATE", {Handle, Bool}, none),
    Native("ACTIVATE_SCRIPTED_CAMS", {Bool, Bool}, none),
    Native("POINT_CAM_AT_PED", {Handle, Handle}, none),
    Native("POINT_CAM_AT_COORD", {Handle, Float, Float, Float}, none),
    Native("DESTROY_CAM", {Handle}, none),
  };
}
// clang-format on

std::vector<NativeInfo> IndexedCatalogue() {
  std::vector<NativeInfo> catalogue = BuildCatalogue();
  for (std::size_t index = 0; index < catalogue.size(); ++index) {
    catalogue[index].index = index;
  }
  return catalogue;
}

}  // namespace

const std::vector<NativeInfo>& NativeCatalogue() {
  static const std::vector<NativeInfo> catalogue = IndexedCatalogue();
  return catalogue;
}

namespace {

// Open addressing in a table of several times the catalogue's size, indexed by
// the top bits of the hash times a Fibonacci constant: a native is found, or an
// empty entry, within a probe or two.
constexpr int hashTableBits = 8;
constexpr std::size_t hashTableMask = (std::size_t{1} << hashTableBits) - 1;
using HashTable = std::array<const NativeInfo*, std::size_t{1} << hashTableBits>;

std::size_t HashTableStart(std::uint32_t hash) {
  return (hash * 2654435761u) >> (32 - hashTableBits);
}

HashTable BuildHashTable() {
  HashTable table{};
  if (2 * NativeCatalogue().size() > table.size()) {
    throw std::logic_error("the natives' hash table is too small for the catalogue");
  }
  for (const NativeInfo& info : NativeCatalogue()) {
    std::size_t at = HashTableStart(info.hash);
    while (table[at] != nullptr) {
      at = (at + 1) & hashTableMask;
    }
    table[at] = &info;
  }
  return table;
}

}  // namespace

const NativeInfo* FindNative(std::uint32_t hash) {
  static const HashTable table = BuildHashTable();
  for (std::size_t at = HashTableStart(hash); table[at] != nullptr; at = (at + 1) & hashTableMask) {
    if (table[at]->hash == hash) {
      return table[at];
    }
  }
  return nullptr;
}

const NativeInfo* FindNativeNamed(std::string_view name) {
  const NativeInfo* native = FindNative(HashNativeName(name));
  if (native == nullptr || native->name.size() != name.size()) {
    return nullptr;
  }
  for (std::size_t i = 0; i < name.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(name[i])) != native->name[i]) {
      return nullptr;
    }
  }
  return native;
}

}  // namespace sim
