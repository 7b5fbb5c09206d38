/*
 * Answers the natives of a camera and its surroundings from a World, and predicts as text the
 * calls one run along the line of sight should make in that World. The handlers and
 * ReticleModel::Expect both go through World::Occupied and World::Closest, so the answers given
 * and the calls expected rest on the same geometry. The model carries its direction and candidate
 * from one run to the next, so a test has to call Expect once for each run, in the order of the
 * runs.
 */
#include "tests/overlay/ReticleWorld.h"

#include <cmath>

#include "tests/overlay/OverlayTest.h"

namespace halvenor_test {

namespace {

// Half of 0.4, the step between probes in Expect: along an axis, neighbouring cubes meet face to
// face.
constexpr float halfEdge = 0.2f;
constexpr float searchRadius = 1.0f;

float DistanceSquared(Vec a, Vec b) {
  float dx = a.x - b.x;
  float dy = a.y - b.y;
  float dz = a.z - b.z;
  return dx * dx + dy * dy + dz * dz;
}

Vec Point(const sim::NativeCall& call, std::uint32_t first) {
  return {call.Float(first), call.Float(first + 1), call.Float(first + 2)};
}

}  // namespace

// Equal text means equal slot words, so the corners have to come from these same single-precision
// sums; a corner off by one bit is a mismatch.
std::string ProbeCube(Vec p) {
  return Call("IS_AREA_OCCUPIED",
              {Float(p.x - halfEdge), Float(p.y - halfEdge), Float(p.z - halfEdge),
               Float(p.x + halfEdge), Float(p.y + halfEdge), Float(p.z + halfEdge), Bool(false),
               Bool(false), Bool(true), Bool(false), Bool(false)});
}

Vec operator+(Vec a, Vec b) {
  return {a.x + b.x, a.y + b.y, a.z + b.z};
}

// Both bounds are inclusive, and a character counts by its point alone.
bool World::Occupied(Vec low, Vec high) const {
  for (const Character& character : characters) {
    Vec at = character.at;
    if (low.x <= at.x && at.x <= high.x && low.y <= at.y && at.y <= high.y && low.z <= at.z &&
        at.z <= high.z) {
      return true;
    }
  }
  return false;
}

std::optional<std::uint32_t> World::Closest(Vec point, float radius) const {
  std::optional<std::uint32_t> closest;
  float nearest = radius * radius;
  for (const Character& character : characters) {
    float distance = DistanceSquared(point, character.at);
    // Starting from the squared radius with <= lets in a character exactly on the radius, and of
    // two equally near the later in the list wins.
    if (distance <= nearest) {
      nearest = distance;
      closest = character.ped;
    }
  }
  return closest;
}

// The handlers keep a reference to the world, so it has to outlive their use by the host.
void HandleReticleNatives(sim::Host& host, const World& world) {
  host.Handle("GET_GAME_CAM", [](sim::NativeCall& call) { call.Write(0, gameCam); });
  host.Handle("DOES_CAM_EXIST", [&world](sim::NativeCall& call) {
    call.ReturnBool(world.camExists && call.Word(0) == gameCam);
  });
  host.Handle("GET_CAM_ROT", [&world](sim::NativeCall& call) {
    if (world.rotationWritten && call.Word(0) == gameCam) {
      call.WriteFloat(1, world.pitch);
      call.WriteFloat(2, world.roll);
      call.WriteFloat(3, world.yaw);
    }
  });
  host.Handle("GET_CAM_POS", [&world](sim::NativeCall& call) {
    if (world.camPos && call.Word(0) == gameCam) {
      call.WriteFloat(1, world.camPos->x);
      call.WriteFloat(2, world.camPos->y);
      call.WriteFloat(3, world.camPos->z);
    }
  });
  host.Handle("IS_AREA_OCCUPIED", [&world](sim::NativeCall& call) {
    call.ReturnBool(world.Occupied(Point(call, 0), Point(call, 3)));
  });
  host.Handle("GET_CLOSEST_CHAR", [&world](sim::NativeCall& call) {
    std::optional<std::uint32_t> closest = world.Closest(Point(call, 0), call.Float(3));
    // With closestWrites off the native still returns true, but the caller's variable keeps its
    // old value.
    if (closest && world.closestWrites) {
      call.Write(6, *closest);
    }
    call.ReturnBool(closest.has_value());
  });
  host.Handle("IS_PLAYER_FREE_AIMING_AT_CHAR", [&world](sim::NativeCall& call) {
    call.ReturnBool(call.Word(0) == playerIndex && call.Word(1) == world.aimedAt);
  });
  host.Handle("IS_CHAR_IN_ANY_CAR", [&world](sim::NativeCall& call) {
    call.ReturnBool(call.Word(0) == playerPed && world.inCar);
  });
}

Vec AimDirection(float pitchDegrees, float yawDegrees) {
  float pitch = pitchDegrees * 0.017453292f;
  // The quarter turn makes yaw -90 a heading of 0: with pitch 0 the result is (1, 0, 0).
  float heading = (yawDegrees + 90.0f) * 0.017453292f;
  auto cos = [](float angle) { return static_cast<float>(std::cos(static_cast<double>(angle))); };
  auto sin = [](float angle) { return static_cast<float>(std::sin(static_cast<double>(angle))); };
  return {cos(heading) * cos(pitch), sin(heading) * cos(pitch), sin(pitch)};
}

ReticleModel::Run ReticleModel::Expect(const World& world, bool abilityRunning,
                                       std::uint32_t texture) {
  Run run;
  auto& calls = run.calls;
  calls.push_back(Call("GET_GAME_CAM", {Out()}));
  calls.push_back(Call("DOES_CAM_EXIST", {Handle(gameCam)}));
  // Without a camera the direction of the previous run stays in use, and the position is asked for
  // all the same.
  if (world.camExists) {
    calls.push_back(Call("GET_CAM_ROT", {Handle(gameCam), Out(), Out(), Out()}));
    // Angles left unwritten count as 0.
    direction = world.rotationWritten ? AimDirection(world.pitch, world.yaw) : AimDirection(0, 0);
  }
  calls.push_back(Call("GET_CAM_POS", {Handle(gameCam), Out(), Out(), Out()}));
  Vec camera = world.camPos.value_or(Vec{});
  float distance = 4.0f;
  while (!run.found && distance < 100.0f) {
    Vec p = {camera.x + distance * direction.x, camera.y + distance * direction.y,
             camera.z + distance * direction.z};
    // Advanced before the continue, so an empty cube moves on too. Repeated addition carries its
    // rounding along; 4.0f + i * 0.4f could give other slot words.
    distance = distance + 0.4f;
    calls.push_back(ProbeCube(p));
    if (!world.Occupied({p.x - halfEdge, p.y - halfEdge, p.z - halfEdge},
                        {p.x + halfEdge, p.y + halfEdge, p.z + halfEdge})) {
      continue;
    }
    calls.push_back(Call("GET_CLOSEST_CHAR", {Float(p.x), Float(p.y), Float(p.z),
                                              Float(searchRadius), Int(1), Int(1), Out()}));
    std::optional<std::uint32_t> closest = world.Closest(p, searchRadius);
    // When nothing is written the candidate of an earlier probe or run remains and is asked about
    // again, which can end the search.
    if (closest && world.closestWrites) {
      candidate = *closest;
    }
    calls.push_back(
        Call("IS_PLAYER_FREE_AIMING_AT_CHAR", {Handle(playerIndex), Handle(candidate)}));
    if (candidate == world.aimedAt) {
      if (abilityRunning) {
        calls.push_back(Call("SET_TIME_SCALE", {Float(0.1f)}));
      }
      run.found = true;
    }
  }
  calls.push_back(Call("IS_CHAR_IN_ANY_CAR", {Handle(playerPed)}));
  calls.push_back(ReticleSprite(texture, world.inCar ? 0.5f + -0.041f : 0.5f, run.found ? 50 : -1));
  return run;
}

std::string ReticleSprite(std::uint32_t texture, float y, std::int32_t shade) {
  return Call("DRAW_SPRITE",
              {Handle(texture), Float(0.5f), Float(y), Float(0.00304f), Float(0.0047f), Float(0.0f),
               Int(shade), Int(shade), Int(shade), Int(230)});
}

}  // namespace halvenor_test
