// The simulated game world behind the natives: characters, cameras, ground,
// timers, time scale, screen filter, textures and the frame's draw list.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <random>
#include <string>
#include <variant>
#include <vector>

#include "sim/world/FrameSnapshot.h"
#include "sim/world/Scenario.h"

namespace sim {

// Handles the world gives out: opaque to the plug-in, readable in a trace.
inline constexpr std::int32_t playerNumber = 0;
inline constexpr std::uint32_t playerIndexHandle = 0x100;
inline constexpr std::uint32_t playerCharHandle = 0x1000;  // other characters follow it
inline constexpr std::uint32_t gameCamHandle = 0x2000;     // scripted cameras follow it
inline constexpr std::uint32_t firstDictionaryHandle = 0x3000;
inline constexpr std::uint32_t firstTextureHandle = 0x4000;

// A character occupies an upright box around its position.
inline constexpr Vec3 characterHalfExtent{0.3f, 0.3f, 0.9f};
// Half the opening angle of the cone in which free aim finds a character.
inline constexpr float freeAimConeDegrees = 4.0f;

struct Character {
  std::uint32_t handle = 0;
  Vec3 position;
  Vec3 velocity;
  std::int32_t health = 200;
  std::int32_t armour = 0;
  bool inCar = false;
  float fireDamageMultiplier = 1.0f;
};

struct LoadedTexture {
  std::uint32_t dictionary = 0;
  std::string name;
};

struct CameraPose {
  Vec3 position;
  Vec3 rotation;  // degrees: x pitch, y roll, z heading
};

struct ScriptedCamera {
  std::uint32_t handle = 0;
  std::int32_t type = 0;
  CameraPose pose;
  bool propagate = false;
  // What the camera looks at, overriding pitch and heading: a character or a point.
  std::variant<std::monostate, std::uint32_t, Vec3> target;
};

class World {
 public:
  explicit World(const Scenario& scenario);

  // Applies the scenario's changes and input for the frame and starts its draw list.
  void BeginFrame(std::uint64_t frame);
  // Takes the snapshot of the frame, then lets the frame's game time pass.
  FrameSnapshot EndFrame();

  bool KeyDown(int code) const;

  Character& Player() { return characters.front(); }
  const Character& Player() const { return characters.front(); }
  Character* FindCharacter(std::uint32_t handle);
  ScriptedCamera* FindScriptedCamera(std::uint32_t handle);
  bool CameraExists(std::uint32_t handle);
  // Null when the handle names no existing camera.
  std::optional<CameraPose> PoseOf(std::uint32_t handle);
  CameraPose GameCameraPose() const;
  // Unit vector along a camera's line of sight, from its rotation.
  static Vec3 LineOfSight(const Vec3& rotation);

  float GroundHeight(float x, float y) const;
  float RandomFloat(float lower, float upper);
  std::uint32_t TimerMs(double timer) const;

  // The world's state; natives read and change it directly.
  std::vector<Character> characters;  // the player first
  std::int32_t wantedLevel = 0;
  float cameraHeading = 0.0f;
  float cameraPitch = 0.0f;
  float cameraHeadingRate = 0.0f;
  float cameraPitchRate = 0.0f;
  bool gameCameraExists = true;
  std::vector<ScriptedCamera> scriptedCameras;  // in the order they were created
  std::uint32_t camerasCreated = 0;
  bool scriptedCamsActive = false;
  float timeScale = 1.0f;
  std::optional<std::string> filter;
  double timerA = 0.0;  // milliseconds of game time, modulo 2^32
  double timerB = 0.0;
  std::map<std::uint32_t, std::string> dictionaries;  // handle to name
  std::map<std::uint32_t, LoadedTexture> textures;
  bool hudHidden = false;
  std::vector<Draw> draws;

 private:
  CameraPose PoseOf(const ScriptedCamera& camera);
  // The pose of the camera the view comes from.
  CameraPose ViewPose();
  std::vector<int> KeysDown() const;
  void ApplyChange(const WorldChange& change);
  void LetTimePass(double gameMs);
  void TurnGameCamera(double realMs);

  const Scenario& scenario_;
  std::uint64_t frame_ = 0;
  std::size_t nextChange_ = 0;
  std::mt19937 random_;
};

}  // namespace sim
