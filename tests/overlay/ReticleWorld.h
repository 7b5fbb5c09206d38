// A game camera and characters about its line of sight, answering the natives
// of the aiming reticle, and the calls a run of the reticle should make there.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "sim/scripthook/Host.h"

namespace halvenor_test {

inline constexpr std::uint32_t gameCam = 0xca3;
inline constexpr std::uint32_t targetPed = 0x7a6;
inline constexpr std::uint32_t bystanderPed = 0xb55;

struct Vec {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};
Vec operator+(Vec a, Vec b);

struct Character {
  std::uint32_t ped;
  Vec at;
};

struct World {
  bool camExists = true;
  // Degrees about x, y and z; yaw -90 looks along +x.
  float pitch = 0.0f;
  float roll = 0.0f;
  float yaw = -90.0f;
  bool rotationWritten = true;        // whether GET_CAM_ROT writes its three angles
  std::optional<Vec> camPos = Vec{};  // empty: GET_CAM_POS writes nothing
  std::vector<Character> characters;
  std::uint32_t aimedAt = targetPed;
  bool closestWrites = true;  // whether GET_CLOSEST_CHAR writes its out-argument
  bool inCar = false;

  bool Occupied(Vec low, Vec high) const;
  // The nearest character within the radius of the point.
  std::optional<std::uint32_t> Closest(Vec point, float radius) const;
};

// Answers the reticle's natives, and the compass's camera, from the world, read
// at each call.
void HandleReticleNatives(sim::Host& host, const World& world);

// The direction of the line of sight for the camera's angles, in single
// precision with cosine and sine taken in double.
Vec AimDirection(float pitchDegrees, float yawDegrees);

// What the reticle keeps between runs, and the calls of one run with the right
// mouse button down.
struct ReticleModel {
  Vec direction;
  std::uint32_t candidate = 0;

  struct Run {
    std::vector<std::string> calls;
    bool found = false;
  };
  Run Expect(const World& world, bool abilityRunning, std::uint32_t texture);
};

// The cube tested around a probe point.
std::string ProbeCube(Vec point);
std::string ReticleSprite(std::uint32_t texture, float y, std::int32_t shade);

}  // namespace halvenor_test
