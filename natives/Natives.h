// One typed wrapper per game native, named after it, with its hash beside it.
// Arguments come in slot order; values every call passes the same are built in.
#pragma once

#include "natives/InvokeNative.h"

// Opaque game handles: the plug-in only passes them back.
using PlayerIndex = uint32_t;
using Ped = uint32_t;
using Camera = uint32_t;
using TextureDictionary = uint32_t;
using Texture = uint32_t;

// clang-format off

// Player lookup
inline int32_t GET_PLAYER_ID() { return InvokeNative<int32_t>(0x1cc648ea); }
inline PlayerIndex CONVERT_INT_TO_PLAYERINDEX(int32_t playerId) { return InvokeNative<PlayerIndex>(0x8035e327, playerId); }
// The result comes back through the pointer, whose address travels in slot 1, so ped must stay
// valid for the length of the call; with a void result slot 0 is not decoded.
inline void GET_PLAYER_CHAR(PlayerIndex player, Ped* ped) { InvokeNative<void>(0x6b86410e, player, ped); }

// Player and characters
inline void GET_CHAR_HEALTH(Ped ped, int32_t* health) { InvokeNative<void>(0xa1dfed67, ped, health); }
inline void GET_CHAR_ARMOUR(Ped ped, int32_t* armour) { InvokeNative<void>(0x7ff4e3ce, ped, armour); }
inline void ADD_ARMOUR_TO_CHAR(Ped ped) { InvokeNative<void>(0xd74c40dd, ped, int32_t{100}); }
// Slot 0 carries ped in and the answer out. If ped is 0x1203 and the host clears just the lowest
// byte, the word left is 0x1200, which still decodes as false.
inline bool IS_CHAR_IN_ANY_CAR(Ped ped) { return InvokeNative<bool>(0x74c3e7a5, ped); }
inline void GET_CHAR_COORDINATES(Ped ped, float* x, float* y, float* z) { InvokeNative<void>(0xc5892f5f, ped, x, y, z); }
inline void SET_CHAR_COORDINATES(Ped ped, float x, float y, float z) { InvokeNative<void>(0x049727e0, ped, x, y, z); }
inline void SET_CHAR_FIRE_DAMAGE_MULTIPLIER(Ped ped, float multiplier) { InvokeNative<void>(0xd7bf444b, ped, multiplier); }
inline bool IS_WANTED_LEVEL_GREATER(PlayerIndex player, int32_t level) { return InvokeNative<bool>(0x9a5e07c5, player, level); }
inline bool IS_PLAYER_FREE_AIMING_AT_CHAR(PlayerIndex player, Ped ped) { return InvokeNative<bool>(0xc9147ba8, player, ped); }
// Two results by two routes: the bool is read from slot 0, the handle arrives through closest,
// whose address is in slot 6 after the three built-in values.
inline bool GET_CLOSEST_CHAR(float x, float y, float z, Ped* closest) { return InvokeNative<bool>(0x19ead428, x, y, z, 1.0f, int32_t{1}, int32_t{1}, closest); }

// World queries
inline bool IS_AREA_OCCUPIED(float x1, float y1, float z1, float x2, float y2, float z2) { return InvokeNative<bool>(0xc013972f, x1, y1, z1, x2, y2, z2, false, false, true, false, false); }
// The built-in 1000.0f takes the z place in slot 2, so callers choose just x and y.
inline void GET_GROUND_Z_FOR_3D_COORD(float x, float y, float* groundZ) { InvokeNative<void>(0xa1bfd5e0, x, y, 1000.0f, groundZ); }
inline void GENERATE_RANDOM_FLOAT_IN_RANGE(float* value) { InvokeNative<void>(0x80a36a9c, -1000.0f, 1000.0f, value); }

// Textures and drawing
inline TextureDictionary LOAD_TXD(const char* name) { return InvokeNative<TextureDictionary>(0x53ac9059, name); }
// Takes the handle LOAD_TXD returned. The name travels as a bare 32-bit address, which fits
// because Platform.h asserts 4-byte pointers.
inline Texture GET_TEXTURE(TextureDictionary dictionary, const char* name) { return InvokeNative<Texture>(0x6dc9c895, dictionary, name); }
// The typed parameters convert before encoding: an x given as 1 becomes 1.0f and travels as
// 0x3f800000, where a bare int handed to InvokeNative would travel as 0x00000001.
inline void DRAW_RECT(float x, float y, float width, float height, int32_t red, int32_t green, int32_t blue, int32_t alpha) { InvokeNative<void>(0xdd2bfc77, x, y, width, height, red, green, blue, alpha); }
inline void DRAW_SPRITE(Texture texture, float x, float y, float width, float height, float rotation, int32_t red, int32_t green, int32_t blue, int32_t alpha) { InvokeNative<void>(0x1fec16b0, texture, x, y, width, height, rotation, red, green, blue, alpha); }
inline void HIDE_HUD_AND_RADAR_THIS_FRAME() { InvokeNative<void>(0xb75d4ad2); }

// Time, timers and screen filter
inline void SET_TIME_SCALE(float scale) { InvokeNative<void>(0xa7f84694, scale); }
inline void SET_TIMECYCLE_MODIFIER(const char* name) { InvokeNative<void>(0xa81f3638, name); }
inline void CLEAR_TIMECYCLE_MODIFIER() { InvokeNative<void>(0x8d8df8ee); }
inline void SETTIMERA() { InvokeNative<void>(0x35785333, int32_t{0}); }
inline void SETTIMERB() { InvokeNative<void>(0x27c1b7c6, int32_t{0}); }
// Unsigned, so compare before subtracting: a reading of 5 minus 10u gives 4294967291, not -5.
inline uint32_t TIMERA() { return InvokeNative<uint32_t>(0x45c8c188); }
inline uint32_t TIMERB() { return InvokeNative<uint32_t>(0x330a9c0c); }

// Cameras
inline void GET_GAME_CAM(Camera* camera) { InvokeNative<void>(0xef15c9c4, camera); }
inline bool DOES_CAM_EXIST(Camera camera) { return InvokeNative<bool>(0x1ef89dc0, camera); }
// Each coordinate has its own address, in slots 1 to 3, so the three floats need not be adjacent
// in memory.
inline void GET_CAM_POS(Camera camera, float* x, float* y, float* z) { InvokeNative<void>(0x66b9a87e, camera, x, y, z); }
inline void GET_CAM_ROT(Camera camera, float* x, float* y, float* z) { InvokeNative<void>(0xdac84c9f, camera, x, y, z); }
// Unlike LOAD_TXD, the new handle comes back through the pointer, in slot 1; slot 0 holds the
// built-in 14.
inline void CREATE_CAM(Camera* camera) { InvokeNative<void>(0xe9bf2a7d, int32_t{14}, camera); }
inline void SET_CAM_POS(Camera camera, float x, float y, float z) { InvokeNative<void>(0xffbd14c8, camera, x, y, z); }
inline void SET_CAM_ROT(Camera camera, float x, float y, float z) { InvokeNative<void>(0xee38b3c1, camera, x, y, z); }
inline void SET_CAM_PROPAGATE(Camera camera) { InvokeNative<void>(0xf8d2e99a, camera, true); }
inline void ACTIVATE_SCRIPTED_CAMS(bool activate, bool activateToo) { InvokeNative<void>(0xb5539ce8, activate, activateToo); }
inline void POINT_CAM_AT_PED(Camera camera, Ped ped) { InvokeNative<void>(0x81bc4966, camera, ped); }
// The target height is fixed at 0.0f, so a camera at height 300 pointed at its own x and y is
// aimed straight down.
inline void POINT_CAM_AT_COORD(Camera camera, float x, float y) { InvokeNative<void>(0x914bc21a, camera, x, y, 0.0f); }
// Takes the handle by value, so the caller's variable keeps the old number until the caller clears
// it.
inline void DESTROY_CAM(Camera camera) { InvokeNative<void>(0xc39302bd, camera); }

// clang-format on
