/*
 * Registers one handler per native on the substitute host, so that a frame of the plug-in gets the
 * same answers each time it runs. The handlers capture nothing and keep no state. Only
 * IS_WANTED_LEVEL_GREATER reads an argument; the others answer with constants. FreshHost and
 * CountMarches reset the host before they install this world, while the call-path measurements use
 * PrepareHostForCalls and install none of it.
 */
#include "bench/Answers.h"

namespace {

constexpr std::int32_t playerId = 0;
constexpr std::uint32_t playerIndex = 1;
constexpr std::uint32_t playerPed = 7;
constexpr std::uint32_t nearbyPed = 9;
constexpr std::uint32_t gameCam = 3;
constexpr std::uint32_t scriptedCam = 5;
constexpr std::uint32_t textureHandle = 11;
constexpr std::uint32_t timerAPastStage = 151;
constexpr std::uint32_t timerBInFlash = 10;
// Far enough that the fly stage lasts longer than an episode of measured frames.
constexpr float destinationCoordinate = 1000.0f;

// Fills slots 1 to 3 and leaves slot 0 as the caller set it.
void WriteVector(sim::NativeCall& call, float x, float y, float z) {
  call.WriteFloat(1, x);
  call.WriteFloat(2, y);
  call.WriteFloat(3, z);
}

}  // namespace

void AnswerFromFixedWorld(sim::Host& host) {
  using sim::NativeCall;
  host.Handle("GET_PLAYER_ID", [](NativeCall& call) { call.ReturnInt(playerId); });
  host.Handle("CONVERT_INT_TO_PLAYERINDEX", [](NativeCall& call) { call.Return(playerIndex); });
  host.Handle("GET_PLAYER_CHAR", [](NativeCall& call) { call.Write(1, playerPed); });
  host.Handle("GET_CHAR_HEALTH", [](NativeCall& call) { call.WriteInt(1, 180); });
  host.Handle("GET_CHAR_ARMOUR", [](NativeCall& call) { call.WriteInt(1, 60); });
  host.Handle("IS_CHAR_IN_ANY_CAR", [](NativeCall& call) { call.ReturnBool(false); });
  host.Handle("GET_CHAR_COORDINATES", [](NativeCall& call) { WriteVector(call, 0, 0, 10); });
  // Behaves as a fixed wanted level of 2: asked about 0 or 1 it answers true, asked about 2 or
  // more it answers false.
  host.Handle("IS_WANTED_LEVEL_GREATER",
              [](NativeCall& call) { call.ReturnBool(call.Int(1) < 2); });
  host.Handle("IS_PLAYER_FREE_AIMING_AT_CHAR", [](NativeCall& call) { call.ReturnBool(false); });
  host.Handle("GET_CLOSEST_CHAR", [](NativeCall& call) {
    call.Write(6, nearbyPed);
    call.ReturnBool(true);
  });
  host.Handle("IS_AREA_OCCUPIED", [](NativeCall& call) { call.ReturnBool(true); });
  host.Handle("GET_GROUND_Z_FOR_3D_COORD", [](NativeCall& call) { call.WriteFloat(3, 0.0f); });
  // Writes the same value whatever range was asked for.
  host.Handle("GENERATE_RANDOM_FLOAT_IN_RANGE",
              [](NativeCall& call) { call.WriteFloat(2, destinationCoordinate); });
  host.Handle("LOAD_TXD", [](NativeCall& call) { call.Return(textureHandle); });
  host.Handle("GET_TEXTURE", [](NativeCall& call) { call.Return(textureHandle); });
  host.Handle("TIMERA", [](NativeCall& call) { call.Return(timerAPastStage); });
  host.Handle("TIMERB", [](NativeCall& call) { call.Return(timerBInFlash); });
  host.Handle("GET_GAME_CAM", [](NativeCall& call) { call.Write(0, gameCam); });
  host.Handle("DOES_CAM_EXIST", [](NativeCall& call) { call.ReturnBool(true); });
  // CountMarches repeats this position and the direction of the rotation below as literals: pitch
  // -10 and heading 45 give (-0.696, 0.696, -0.174). Change them together.
  host.Handle("GET_CAM_POS", [](NativeCall& call) { WriteVector(call, 0, -5, 12); });
  host.Handle("GET_CAM_ROT", [](NativeCall& call) { WriteVector(call, -10, 0, 45); });
  host.Handle("CREATE_CAM", [](NativeCall& call) { call.Write(1, scriptedCam); });
}

// A caller that wants events turns recording on after this call, as MeasureRecordedCalls does.
void PrepareHostForCalls(sim::Host& host) {
  host.Reset();
  host.recording = false;
}
