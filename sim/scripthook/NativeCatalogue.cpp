/*
 * Holds the signatures of the natives and finds one by hash or by name. The catalogue is built on
 * first use and stays constant from then on; the hash table, built on the first lookup, keeps
 * pointers into it rather than copies. A lookup by name hashes the name, goes through the lookup
 * by hash and then compares the spelling. Mistakes in the catalogue, such as a missing argument
 * name, surface as a std::logic_error when the tables are first built.
 */
#include "sim/scripthook/NativeCatalogue.h"

#include <array>
#include <stdexcept>
#include <string>

namespace sim {

namespace {

using enum ArgKind;
constexpr ResultKind none = ResultKind::None;

// The name must be in upper case, since FindNativeNamed raises the caller's letters but not the
// catalogue's. NativeInfo keeps views of the names, not copies, so they have to outlive the
// catalogue, as string literals do.
NativeInfo Native(std::string_view name, std::vector<ArgKind> args, ResultKind result,
                  std::vector<std::string_view> argNames) {
  // An argument without a known name still takes an empty string, as two of GET_CLOSEST_CHAR's do,
  // so that names and kinds stay paired slot by slot.
  if (argNames.size() != args.size()) {
    throw std::logic_error("the catalogue names every argument of " + std::string(name));
  }
  return NativeInfo{name, HashNativeName(name), std::move(args), result, std::move(argNames)};
}

// clang-format off
std::vector<NativeInfo> BuildCatalogue() {
  // Kinds stand in slot order, and the Out kinds decide where NativeCall::Write may write: for
  // GET_CHAR_HEALTH it accepts slot 1, the OutInt, and throws for slot 0, the Handle.
  return {
    Native("GET_PLAYER_ID", {}, ResultKind::Int,
           {}),
    Native("CONVERT_INT_TO_PLAYERINDEX", {Int}, ResultKind::Handle,
           {"player id"}),
    Native("GET_PLAYER_CHAR", {Handle, OutHandle}, none,
           {"player index", "out character"}),
    Native("GET_CHAR_HEALTH", {Handle, OutInt}, none,
           {"character", "out health"}),
    Native("GET_CHAR_ARMOUR", {Handle, OutInt}, none,
           {"character", "out armour"}),
    Native("ADD_ARMOUR_TO_CHAR", {Handle, Int}, none,
           {"character", "amount"}),
    Native("IS_CHAR_IN_ANY_CAR", {Handle}, ResultKind::Bool,
           {"character"}),
    Native("GET_CHAR_COORDINATES", {Handle, OutFloat, OutFloat, OutFloat}, none,
           {"character", "out x", "out y", "out z"}),
    Native("SET_CHAR_COORDINATES", {Handle, Float, Float, Float}, none,
           {"character", "x", "y", "z"}),
    Native("SET_CHAR_FIRE_DAMAGE_MULTIPLIER", {Handle, Float}, none,
           {"character", "multiplier"}),
    Native("IS_WANTED_LEVEL_GREATER", {Handle, Int}, ResultKind::Bool,
           {"player index", "level"}),
    Native("IS_PLAYER_FREE_AIMING_AT_CHAR", {Handle, Handle}, ResultKind::Bool,
           {"player index", "character"}),
    Native("GET_CLOSEST_CHAR", {Float, Float, Float, Float, Int, Int, OutHandle}, ResultKind::Bool,
           {"x", "y", "z", "radius", "", "", "out character"}),
    Native("IS_AREA_OCCUPIED", {Float, Float, Float, Float, Float, Float, Bool, Bool, Bool, Bool, Bool}, ResultKind::Bool,
           {"x1", "y1", "z1", "x2", "y2", "z2", "flag", "flag", "flag", "flag", "flag"}),
    Native("GET_GROUND_Z_FOR_3D_COORD", {Float, Float, Float, OutFloat}, none,
           {"x", "y", "z", "out ground height"}),
    Native("GENERATE_RANDOM_FLOAT_IN_RANGE", {Float, Float, OutFloat}, none,
           {"lower bound", "upper bound", "out value"}),
    Native("LOAD_TXD", {Text}, ResultKind::Handle,
           {"dictionary name"}),
    Native("GET_TEXTURE", {Handle, Text}, ResultKind::Handle,
           {"texture dictionary", "texture name"}),
    Native("DRAW_RECT", {Float, Float, Float, Float, Int, Int, Int, Int}, none,
           {"centre x", "centre y", "width", "height", "red", "green", "blue", "alpha"}),
    Native("DRAW_SPRITE", {Handle, Float, Float, Float, Float, Float, Int, Int, Int, Int}, none,
           {"texture", "centre x", "centre y", "width", "height", "rotation", "red", "green", "blue", "alpha"}),
    Native("HIDE_HUD_AND_RADAR_THIS_FRAME", {}, none,
           {}),
    Native("SET_TIME_SCALE", {Float}, none,
           {"scale"}),
    Native("SET_TIMECYCLE_MODIFIER", {Text}, none,
           {"filter name"}),
    Native("CLEAR_TIMECYCLE_MODIFIER", {}, none,
           {}),
    Native("SETTIMERA", {Int}, none,
           {"new timer value"}),
    Native("SETTIMERB", {Int}, none,
           {"new timer value"}),
    Native("TIMERA", {}, ResultKind::Uint,
           {}),
    Native("TIMERB", {}, ResultKind::Uint,
           {}),
    Native("GET_GAME_CAM", {OutHandle}, none,
           {"out camera"}),
    Native("DOES_CAM_EXIST", {Handle}, ResultKind::Bool,
           {"camera"}),
    Native("GET_CAM_POS", {Handle, OutFloat, OutFloat, OutFloat}, none,
           {"camera", "out x", "out y", "out z"}),
    Native("GET_CAM_ROT", {Handle, OutFloat, OutFloat, OutFloat}, none,
           {"camera", "out about x", "out about y", "out about z"}),
    Native("CREATE_CAM", {Int, OutHandle}, none,
           {"camera type", "out camera"}),
    Native("SET_CAM_POS", {Handle, Float, Float, Float}, none,
           {"camera", "x", "y", "z"}),
    Native("SET_CAM_ROT", {Handle, Float, Float, Float}, none,
           {"camera", "about x", "about y", "about z"}),
    Native("SET_CAM_PROPAGATE", {Handle, Bool}, none,
           {"camera", "flag"}),
    Native("ACTIVATE_SCRIPTED_CAMS", {Bool, Bool}, none,
           {"flag", "flag"}),
    Native("POINT_CAM_AT_PED", {Handle, Handle}, none,
           {"camera", "character"}),
    Native("POINT_CAM_AT_COORD", {Handle, Float, Float, Float}, none,
           {"camera", "x", "y", "z"}),
    Native("DESTROY_CAM", {Handle}, none,
           {"camera"}),
  };
}
// clang-format on

std::vector<NativeInfo> IndexedCatalogue() {
  std::vector<NativeInfo> catalogue = BuildCatalogue();
  for (std::size_t index = 0; index < catalogue.size(); ++index) {
    // The index is the position in the list above, GET_PLAYER_ID having 0, so an entry inserted in
    // the middle renumbers those after it.
    catalogue[index].index = index;
  }
  return catalogue;
}

}  // namespace

const std::vector<NativeInfo>& NativeCatalogue() {
  // The vector must not change once built: the hash table and callers of the lookups hold pointers
  // to its elements.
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
  // The product wraps at 32 bits and its top 8 bits pick one of 256 places. Hash 1 gives
  // 0x9e3779b1 and starts at 0x9e, 158; hash 2 gives 0x3c6ef362 and starts at 0x3c, 60.
  return (hash * 2654435761u) >> (32 - hashTableBits);
}

HashTable BuildHashTable() {
  HashTable table{};
  // At most half the places may be taken, 128 of 256. The probing loops here and in FindNative
  // have no other bound: they end because an empty place exists.
  if (2 * NativeCatalogue().size() > table.size()) {
    throw std::logic_error("the natives' hash table is too small for the catalogue");
  }
  for (const NativeInfo& info : NativeCatalogue()) {
    std::size_t at = HashTableStart(info.hash);
    while (table[at] != nullptr) {
      // A taken place passes the entry on to the next one, and the mask wraps 255 round to 0.
      // FindNative must step in the same way to meet it.
      at = (at + 1) & hashTableMask;
    }
    table[at] = &info;
  }
  return table;
}

}  // namespace

const NativeInfo* FindNative(std::uint32_t hash) {
  static const HashTable table = BuildHashTable();
  // An empty place ends the search, because insertion would have used it for this hash. Places
  // holding other hashes are stepped over, since neighbouring runs can merge.
  for (std::size_t at = HashTableStart(hash); table[at] != nullptr; at = (at + 1) & hashTableMask) {
    if (table[at]->hash == hash) {
      return table[at];
    }
  }
  return nullptr;
}

const NativeInfo* FindNativeNamed(std::string_view name) {
  const NativeInfo* native = FindNative(HashNativeName(name));
  // A different name may share the hash, so a match there is not enough. Comparing the sizes first
  // also keeps the loop below within the catalogue's name.
  if (native == nullptr || native->name.size() != name.size()) {
    return nullptr;
  }
  // ASCII only, as the hash folds case.
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = name[i];
    if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != native->name[i]) {
      return nullptr;
    }
  }
  return native;
}

}  // namespace sim
