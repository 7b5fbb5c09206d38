/*
 * Maps a native's hash to a readable name by scanning a constant table from the top, and answers
 * null when no entry matches.
 */
#include "recorder/NativeNames.h"

namespace {

// The name points at a string literal, so a pointer handed out stays valid while the module is
// loaded and is never freed.
struct NamedNative {
  uint32_t hash;
  const char* name;
};

// clang-format off
// Those of natives/Natives.h, in its order.
constexpr NamedNative namedNatives[] = {
    {0x1cc648ea, "GET_PLAYER_ID"},
    {0x8035e327, "CONVERT_INT_TO_PLAYERINDEX"},
    {0x6b86410e, "GET_PLAYER_CHAR"},
    {0xa1dfed67, "GET_CHAR_HEALTH"},
    {0x7ff4e3ce, "GET_CHAR_ARMOUR"},
    {0xd74c40dd, "ADD_ARMOUR_TO_CHAR"},
    {0x74c3e7a5, "IS_CHAR_IN_ANY_CAR"},
    {0xc5892f5f, "GET_CHAR_COORDINATES"},
    {0x049727e0, "SET_CHAR_COORDINATES"},
    {0xd7bf444b, "SET_CHAR_FIRE_DAMAGE_MULTIPLIER"},
    {0x9a5e07c5, "IS_WANTED_LEVEL_GREATER"},
    {0xc9147ba8, "IS_PLAYER_FREE_AIMING_AT_CHAR"},
    {0x19ead428, "GET_CLOSEST_CHAR"},
    {0xc013972f, "IS_AREA_OCCUPIED"},
    {0xa1bfd5e0, "GET_GROUND_Z_FOR_3D_COORD"},
    {0x80a36a9c, "GENERATE_RANDOM_FLOAT_IN_RANGE"},
    {0x53ac9059, "LOAD_TXD"},
    {0x6dc9c895, "GET_TEXTURE"},
    {0xdd2bfc77, "DRAW_RECT"},
    {0x1fec16b0, "DRAW_SPRITE"},
    {0xb75d4ad2, "HIDE_HUD_AND_RADAR_THIS_FRAME"},
    {0xa7f84694, "SET_TIME_SCALE"},
    {0xa81f3638, "SET_TIMECYCLE_MODIFIER"},
    {0x8d8df8ee, "CLEAR_TIMECYCLE_MODIFIER"},
    {0x35785333, "SETTIMERA"},
    {0x27c1b7c6, "SETTIMERB"},
    {0x45c8c188, "TIMERA"},
    {0x330a9c0c, "TIMERB"},
    {0xef15c9c4, "GET_GAME_CAM"},
    {0x1ef89dc0, "DOES_CAM_EXIST"},
    {0x66b9a87e, "GET_CAM_POS"},
    {0xdac84c9f, "GET_CAM_ROT"},
    {0xe9bf2a7d, "CREATE_CAM"},
    {0xffbd14c8, "SET_CAM_POS"},
    {0xee38b3c1, "SET_CAM_ROT"},
    {0xf8d2e99a, "SET_CAM_PROPAGATE"},
    {0xb5539ce8, "ACTIVATE_SCRIPTED_CAMS"},
    {0x81bc4966, "POINT_CAM_AT_PED"},
    {0x914bc21a, "POINT_CAM_AT_COORD"},
    {0xc39302bd, "DESTROY_CAM"},
};
// clang-format on

}  // namespace

// The first entry with the hash wins, so a duplicate further down would never be reached. For
// example, 0xdd2bfc77 yields DRAW_RECT, while 0 passes every entry and yields null. PutNativeLine
// writes that null as a JSON null and still records the hash, so a native missing from the table
// stays identifiable.
const char* NativeNameOf(uint32_t hash) {
  for (const NamedNative& native : namedNatives) {
    if (native.hash == hash) {
      return native.name;
    }
  }
  return nullptr;
}
