/*
 * Keeps the state that the natives change and moves it on frame by frame. BeginFrame applies the
 * changes that are due and clears what lasts one frame; the natives then act on the public
 * members; EndFrame records the result and only afterwards lets time pass, so a snapshot shows the
 * world as the frame left it. Camera poses are worked out on request from the current state, not
 * stored. Trigonometry goes through the Portable functions, and random numbers come from a
 * generator seeded by the scenario.
 */
#include "sim/world/World.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "sim/world/PortableMath.h"

namespace sim {

namespace {

constexpr double degreesPerRadian = 180.0 / std::numbers::pi;
constexpr double twoToThe32 = 4294967296.0;

Vec3 Advanced(const Vec3& position, const Vec3& velocity, double seconds) {
  return {static_cast<float>(position.x + velocity.x * seconds),
          static_cast<float>(position.y + velocity.y * seconds),
          static_cast<float>(position.z + velocity.z * seconds)};
}

// Rotation whose line of sight runs along the direction; keeps the roll and,
// looking straight up or down, the heading.
Vec3 RotationTowards(const Vec3& direction, const Vec3& rotation) {
  // Squares of floats are exact in double: one rounding in the sum, one in the root.
  double horizontal =
      std::sqrt(double{direction.x} * direction.x + double{direction.y} * direction.y);
  // The target is at the camera itself, so there is no direction to turn to.
  if (horizontal == 0.0 && direction.z == 0.0) {
    return rotation;
  }
  float pitch =
      static_cast<float>(PortableAtan2(double{direction.z}, horizontal) * degreesPerRadian);
  float heading = rotation.z;
  if (horizontal != 0.0) {
    // Heading 0 looks along +y, while atan2 measures from +x, hence the 90 degrees. The direction
    // (1, 0, 0) gives 0 - 90 = -90, and LineOfSight adds the 90 back.
    heading = static_cast<float>(
        PortableAtan2(double{direction.y}, double{direction.x}) * degreesPerRadian - 90.0);
  }
  return {pitch, rotation.y, heading};
}

}  // namespace

// Keeps a reference to the scenario, which must outlive the world: changes, input, ground and
// camera distances are read from it throughout the run.
World::World(const Scenario& scenario) : scenario_(scenario), random_(scenario.seed) {
  const PlayerSetup& player = scenario.player;
  characters.push_back(
      Character{playerCharHandle, player.position, {}, player.health, player.armour, player.inCar});
  for (const CharacterSetup& other : scenario.characters) {
    // The player is already in the list, so the first other character gets 0x1001, the next
    // 0x1002.
    auto handle = static_cast<std::uint32_t>(playerCharHandle + characters.size());
    characters.push_back(Character{handle, other.position, other.velocity, other.health});
  }
  wantedLevel = player.wanted;
  cameraHeading = scenario.camera.heading;
  cameraPitch = scenario.camera.pitch;
  cameraHeadingRate = scenario.camera.headingRate;
  cameraPitchRate = scenario.camera.pitchRate;
}

void World::BeginFrame(std::uint64_t frame) {
  frame_ = frame;
  // The changes must be sorted by frame, as the loop stops at the first one still to come. Using
  // <= also catches up on changes of frames that were passed over, and nextChange_ ensures that
  // each is applied once.
  while (nextChange_ < scenario_.changes.size() && scenario_.changes[nextChange_].frame <= frame) {
    ApplyChange(scenario_.changes[nextChange_]);
    ++nextChange_;
  }
  hudHidden = false;
  draws.clear();
}

// A field without a value keeps what the world has now, including what natives have set since the
// last change.
void World::ApplyChange(const WorldChange& change) {
  Character& player = Player();
  player.health = change.health.value_or(player.health);
  player.armour = change.armour.value_or(player.armour);
  player.inCar = change.inCar.value_or(player.inCar);
  wantedLevel = change.wanted.value_or(wantedLevel);
  gameCameraExists = change.gameCameraExists.value_or(gameCameraExists);
  cameraHeading = change.cameraHeading.value_or(cameraHeading);
  cameraPitch = change.cameraPitch.value_or(cameraPitch);
  cameraHeadingRate = change.cameraHeadingRate.value_or(cameraHeadingRate);
  cameraPitchRate = change.cameraPitchRate.value_or(cameraPitchRate);
}

FrameSnapshot World::EndFrame() {
  FrameSnapshot snapshot;
  snapshot.frame = frame_;
  snapshot.timeScale = timeScale;
  snapshot.filter = filter;
  snapshot.scriptedCams = scriptedCamsActive;
  CameraPose view = ViewPose();
  snapshot.viewPosition = view.position;
  snapshot.viewRotation = view.rotation;
  snapshot.playerPosition = Player().position;
  for (const Character& character : characters) {
    if (character.handle != playerCharHandle) {
      snapshot.otherCharacters.push_back(character.position);
    }
  }
  snapshot.health = Player().health;
  snapshot.armour = Player().armour;
  snapshot.hudHidden = hudHidden;
  snapshot.draws = std::move(draws);
  // A moved-from vector has no specified content, so it is emptied explicitly.
  draws.clear();
  snapshot.timerA = TimerMs(timerA);
  snapshot.timerB = TimerMs(timerB);
  snapshot.keysDown = KeysDown();
  // A negative time scale counts as 0: game time can stand still but not run backwards.
  LetTimePass(scenario_.frameMs * std::max(0.0f, timeScale));
  TurnGameCamera(scenario_.frameMs);
  return snapshot;
}

// Moves the timers and the characters by the same game time. The timers keep fractions of a
// millisecond, so frames of 16.6 ms add up to 49.8 after three, not to 48.
void World::LetTimePass(double gameMs) {
  // An infinite time scale would otherwise turn the timers and positions into infinities or NaN
  // for good.
  if (!std::isfinite(gameMs)) {
    gameMs = 0.0;
  }
  // The timers count in 32 bits: only the frame's time modulo 2^32 moves them.
  const double wrappedMs = std::fmod(gameMs, twoToThe32);
  timerA = std::fmod(timerA + wrappedMs, twoToThe32);
  timerB = std::fmod(timerB + wrappedMs, twoToThe32);
  double seconds = gameMs / 1000.0;
  for (Character& character : characters) {
    character.position = Advanced(character.position, character.velocity, seconds);
  }
}

// The player turns the camera in real time: slow motion does not slow the mouse.
void World::TurnGameCamera(double realMs) {
  double seconds = realMs / 1000.0;
  cameraHeading = static_cast<float>(cameraHeading + cameraHeadingRate * seconds);
  cameraPitch = static_cast<float>(cameraPitch + cameraPitchRate * seconds);
}

// The key is down from frame down up to, but not including, frame up: a hold from 10 to 12 covers
// frames 10 and 11. Overlapping holds of one key simply merge.
bool World::KeyDown(int code) const {
  return std::any_of(scenario_.input.begin(), scenario_.input.end(), [&](const KeyHold& hold) {
    return hold.code == code && hold.down <= frame_ && frame_ < hold.up;
  });
}

std::vector<int> World::KeysDown() const {
  std::vector<int> down;
  for (const ScenarioKey& key : scenarioKeys) {
    if (KeyDown(key.code)) {
      down.push_back(key.code);
    }
  }
  return down;
}

// The pointer goes into the vector and holds only until characters are added or removed; null when
// no character has the handle.
Character* World::FindCharacter(std::uint32_t handle) {
  auto found = std::find_if(characters.begin(), characters.end(),
                            [handle](const Character& c) { return c.handle == handle; });
  return found == characters.end() ? nullptr : &*found;
}

ScriptedCamera* World::FindScriptedCamera(std::uint32_t handle) {
  auto found = std::find_if(scriptedCameras.begin(), scriptedCameras.end(),
                            [handle](const ScriptedCamera& c) { return c.handle == handle; });
  return found == scriptedCameras.end() ? nullptr : &*found;
}

bool World::CameraExists(std::uint32_t handle) {
  return handle == gameCamHandle ? gameCameraExists : FindScriptedCamera(handle) != nullptr;
}

std::optional<CameraPose> World::PoseOf(std::uint32_t handle) {
  if (!CameraExists(handle)) {
    return std::nullopt;
  }
  if (handle == gameCamHandle) {
    return GameCameraPose();
  }
  return PoseOf(*FindScriptedCamera(handle));
}

// Aims the camera at its target afresh on each call, so it follows a moving character. The stored
// pose stays unchanged and is returned as it is when there is no target or the character is not
// found.
CameraPose World::PoseOf(const ScriptedCamera& camera) {
  CameraPose pose = camera.pose;
  Vec3 point;
  if (const auto* ped = std::get_if<std::uint32_t>(&camera.target)) {
    const Character* character = FindCharacter(*ped);
    if (character == nullptr) {
      return pose;
    }
    point = character->position;
  } else if (const auto* coordinate = std::get_if<Vec3>(&camera.target)) {
    point = *coordinate;
  } else {
    return pose;
  }
  Vec3 direction{point.x - pose.position.x, point.y - pose.position.y, point.z - pose.position.z};
  pose.rotation = RotationTowards(direction, pose.rotation);
  return pose;
}

CameraPose World::GameCameraPose() const {
  const Vec3& player = Player().position;
  Vec3 rotation{cameraPitch, 0.0f, cameraHeading};
  // Pitch is left out, so looking up or down does not move the camera. At heading 0 and distance 5
  // it stands 5 units behind the player along -y, raised by the scenario's height.
  Vec3 ahead = LineOfSight({0.0f, 0.0f, cameraHeading});
  float distance = scenario_.camera.distance;
  Vec3 position{player.x - distance * ahead.x, player.y - distance * ahead.y,
                player.z + scenario_.camera.height};
  return {position, rotation};
}

// Among several scripted cameras the one created last gives the view. With none left, the game
// camera does, even while scripted cameras are active.
CameraPose World::ViewPose() {
  if (scriptedCamsActive && !scriptedCameras.empty()) {
    return PoseOf(scriptedCameras.back());
  }
  return GameCameraPose();
}

Vec3 World::LineOfSight(const Vec3& rotation) {
  auto [cosPitch, sinPitch] = PortableCosSinDegrees(rotation.x);
  auto [cosHeading, sinHeading] = PortableCosSinDegrees(rotation.z + 90.0);
  return {static_cast<float>(cosHeading * cosPitch), static_cast<float>(sinHeading * cosPitch),
          static_cast<float>(sinPitch)};
}

float World::GroundHeight(float x, float y) const {
  const GroundSetup& ground = scenario_.ground;
  double wave = 0.0;
  // Without a wave the length is never divided by, so it does not matter then.
  if (ground.waveAmplitude != 0.0f) {
    double k = 2.0 * std::numbers::pi / ground.waveLength;
    wave = ground.waveAmplitude * PortableSin(k * x) * PortableCos(k * y);
  }
  return static_cast<float>(ground.height + double{ground.slopeX} * x + double{ground.slopeY} * y +
                            wave);
}

// The result lies in [lower, upper) when lower is below upper; otherwise the scaled value is
// returned as it comes.
float World::RandomFloat(float lower, float upper) {
  // Scaled by hand: the standard distributions differ between libraries.
  double unit = static_cast<double>(random_()) / twoToThe32;
  auto value = static_cast<float>(lower + (double{upper} - lower) * unit);
  // Rounding to float can reach upper: between 0 and 1, a unit of 4294967295 / 2^32 becomes 1.0f.
  // The next float towards lower is returned instead.
  return value < upper || lower >= upper ? value : std::nextafter(upper, lower);
}

// Rounds down, since 4294967295.7 rounded to nearest would be 2^32, which does not fit the result.
std::uint32_t World::TimerMs(double timer) const {
  return static_cast<std::uint32_t>(std::floor(timer));
}

}  // namespace sim
