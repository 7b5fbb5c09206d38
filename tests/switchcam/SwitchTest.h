// A fixture for the switch-camera sequence: the plug-in in the substitute host,
// with the natives it relies on answered from a small world the test controls.
#pragma once

#include <cstdint>
#include <deque>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <vector>

#include <gmock/gmock.h>

#include "tests/support/PluginTest.h"

namespace halvenor_test {

struct Position {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
  // Bit for bit: the sequence's arithmetic is pinned, not approximated.
  bool operator==(const Position& other) const;
};
void PrintTo(const Position& position, std::ostream* out);

// The camera's easing: 1/steps of the way to the target, in single precision.
float Eased(float from, float to, float steps);
Position Eased(Position from, Position to, float steps);

// The handle of the first scripted camera the world creates.
inline constexpr std::uint32_t firstCam = 0x700;

struct SwitchWorld {
  // Script timers as the game keeps them: SETTIMERx sets, TIMERx reads.
  std::uint32_t timerA = 0;
  std::uint32_t timerB = 0;
  Position ped{100.0f, 200.0f, 12.5f};
  Position gameCamPos{80.0f, 220.0f, 30.0f};
  Position gameCamRot{-10.0f, 0.0f, 45.0f};
  // Handed out in turn by GENERATE_RANDOM_FLOAT_IN_RANGE.
  std::deque<float> randomDraws{150.0f, 230.0f};
  float groundZ = 31.5f;
  std::uint32_t nextScriptedCam = firstCam;

  // What the player sees: the view, its speed and its filter.
  bool scriptedCamsActive = false;
  std::set<std::uint32_t> liveScriptedCams;  // created and not yet destroyed
  float timeScale = 1.0f;
  std::optional<std::string> filter;
};

class SwitchTest : public PluginTest {
 protected:
  static constexpr std::uint32_t playerPed = 0x51;
  static constexpr std::uint32_t gameCam = 0x6a;
  static constexpr std::uint32_t stageEnds = 151;  // timer A past a stage's 150 ms

  SwitchWorld world;

  void SetUp() override;
  // Answers the natives from `world`.
  void InstallWorld();

  // The F3 press, whose pass yields once inside the start, and the frame that
  // runs the rest of that pass.
  void StartSequence();
  // One pass, with timer A reading `timerA` when it begins.
  void RunPass(std::uint32_t timerA = 0, std::initializer_list<int> keys = {});
  // Passes with every timed stage ending at once, up to the end of the sequence.
  void RunToEnd(std::initializer_list<int> keys = {});

  // The calls of a frame from the F3 read on: what the switch sequence and the
  // flash made. A frame without an F3 read (the rest of a start's pass) counts whole.
  Calls SwitchCalls(std::uint64_t frame) const;
  Calls LastSwitchCalls() const { return SwitchCalls(host.Frame() - 1); }
  // Everything the frame recorded, in order: natives by name, key reads, waits.
  std::vector<std::string> Trace(std::uint64_t frame) const;
};

// A call as text, "SET_CAM_POS(0x700, 80, 220, 30)": integers in decimal, handles
// in hex, floats with every digit they need to read back exactly, out-arguments as &.
std::string Describe(const sim::NativeEvent& call);
std::vector<std::string> Describe(const Calls& calls);
std::string Num(float value);
std::string Hex(std::uint32_t value);

// The player lookup that opens every frame, as this world answers it: the
// player number and index are left at 0, the character is the player's.
std::vector<std::string> LookupCalls();
// The call that places the camera at the position, as Describe writes it.
std::string SetCamPos(std::uint32_t cam, Position at);
// The position a SET_CAM_POS call placed the camera at.
Position CamPosition(const sim::NativeEvent& setCamPos);
std::vector<Position> CamPositions(const Calls& calls);
// Full-screen rectangles: the tint and the white flash share the same geometry.
bool IsFullScreenRect(const sim::NativeEvent& call);
bool IsFlash(const sim::NativeEvent& call);
Calls Flashes(const Calls& calls);
Calls Tints(const Calls& calls);
// The colour words (red, green, blue, alpha) of a DRAW_RECT.
std::vector<std::int32_t> Colour(const sim::NativeEvent& drawRect);

}  // namespace halvenor_test
