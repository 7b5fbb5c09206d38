// A scenario as read from its file: the run's length and pacing, the world at
// its start, the input the player gives and the changes the world goes through.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/world/FrameSnapshot.h"
#include "sim/world/ScenarioKeys.h"

namespace sim {

struct PlayerSetup {
  Vec3 position;
  std::int32_t health = 200;
  std::int32_t armour = 0;
  std::int32_t wanted = 0;
  bool inCar = false;
};

// Another character, moving in a straight line at a steady speed.
struct CharacterSetup {
  Vec3 position;
  Vec3 velocity;  // game units per second of game time
  std::int32_t health = 200;
};

// The game's own camera follows the player: it sits `distance` behind the
// player along its heading and `height` above, turned by heading and pitch.
struct GameCameraSetup {
  float distance = 5.0f;
  float height = 1.0f;
  float heading = 0.0f;      // degrees; 0 looks along +y, 90 along -x
  float pitch = 0.0f;        // degrees; positive looks up
  float headingRate = 0.0f;  // degrees per second of real time
  float pitchRate = 0.0f;
};

// Ground height at (x, y): height + slope.x * x + slope.y * y
// + waveAmplitude * sin(2 pi x / waveLength) * cos(2 pi y / waveLength).
struct GroundSetup {
  float height = 0.0f;
  float slopeX = 0.0f;
  float slopeY = 0.0f;
  float waveAmplitude = 0.0f;
  float waveLength = 100.0f;
};

// A key held from frame `down` up to, not including, frame `up`.
struct KeyHold {
  int code = 0;
  std::uint64_t down = 0;
  std::uint64_t up = 1;
};

// What changes in the world at the start of a frame; unset fields stay as they are.
struct WorldChange {
  std::uint64_t frame = 0;
  std::optional<std::int32_t> health;
  std::optional<std::int32_t> armour;
  std::optional<std::int32_t> wanted;
  std::optional<bool> inCar;
  std::optional<bool> gameCameraExists;
  std::optional<float> cameraHeading;
  std::optional<float> cameraPitch;
  std::optional<float> cameraHeadingRate;
  std::optional<float> cameraPitchRate;
};

struct Scenario {
  std::uint64_t frames = 300;
  double frameMs = 1000.0 / 30.0;
  std::uint32_t seed = 1;
  PlayerSetup player;
  std::vector<CharacterSetup> characters;
  GameCameraSetup camera;
  GroundSetup ground;
  std::vector<KeyHold> input;
  std::vector<WorldChange> changes;  // in the order of their frames
};

}  // namespace sim
