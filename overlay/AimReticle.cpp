#include "overlay/AimReticle.h"

#include "host/Keys.h"
#include "host/OverlayState.h"

namespace {

constexpr float degreesToRadians = 0.017453292f;
// The camera's third angle is 90 degrees off the heading of its line of sight.
constexpr float headingOffset = 90.0f;
constexpr float firstProbeDistance = 4.0f;
constexpr float probeStep = 0.4f;
constexpr float probeReach = 100.0f;
constexpr float probeHalfEdge = 0.2f;
constexpr float findTimeScale = 0.1f;
constexpr float reticleX = 0.5f;
constexpr float reticleY = 0.5f;
constexpr float inCarOffsetY = -0.041f;
constexpr float reticleWidth = 0.00304f;
constexpr float reticleHeight = 0.0047f;
constexpr int32_t markedShade = 50;
constexpr int32_t reticleAlpha = 230;

struct Point {
  float x;
  float y;
  float z;
};

// Cosine and sine in double of the float angle, brought back to float before use.
float Cos(float angle) {
  return static_cast<float>(__builtin_cos(static_cast<double>(angle)));
}
float Sin(float angle) {
  return static_cast<float>(__builtin_sin(static_cast<double>(angle)));
}

// Runs in which the camera does not exist keep the direction of the last one that did.
void UpdateAimDirection() {
  float pitchDegrees = 0.0f;
  float rollDegrees = 0.0f;
  float yawDegrees = 0.0f;
  GET_CAM_ROT(state.gameCam, &pitchDegrees, &rollDegrees, &yawDegrees);
  float pitch = pitchDegrees * degreesToRadians;
  float heading = (yawDegrees + headingOffset) * degreesToRadians;
  float cosPitch = Cos(pitch);
  state.aimDirX = Cos(heading) * cosPitch;
  state.aimDirY = Sin(heading) * cosPitch;
  state.aimDirZ = Sin(pitch);
}

// A character in the probe's cube counts only if the player is aiming at it.
bool ProbeFindsTarget(Point probe) {
  if (!IS_AREA_OCCUPIED(probe.x - probeHalfEdge, probe.y - probeHalfEdge, probe.z - probeHalfEdge,
                        probe.x + probeHalfEdge, probe.y + probeHalfEdge,
                        probe.z + probeHalfEdge)) {
    return false;
  }
  // The out-argument may be left unwritten; the handle it held then stands.
  GET_CLOSEST_CHAR(probe.x, probe.y, probe.z, &state.aimCandidate);
  return IS_PLAYER_FREE_AIMING_AT_CHAR(state.playerIndex, state.aimCandidate);
}

// Probes from 4.0 in steps of 0.4 while the next distance is below 100: at most 240.
bool MarchFindsTarget(Point camera) {
  float distance = firstProbeDistance;
  do {
    Point probe = {camera.x + distance * state.aimDirX, camera.y + distance * state.aimDirY,
                   camera.z + distance * state.aimDirZ};
    distance = distance + probeStep;
    if (ProbeFindsTarget(probe)) {
      return true;
    }
  } while (probeReach > distance);
  return false;
}

}  // namespace

void DrawAimReticle() {
  if (!IsKeyDown(rightMouseButtonKey)) {
    return;
  }
  GET_GAME_CAM(&state.gameCam);
  if (DOES_CAM_EXIST(state.gameCam)) {
    UpdateAimDirection();
  }
  // A camera that does not exist may write nothing: the march then starts at the origin.
  Point camera = {0.0f, 0.0f, 0.0f};
  GET_CAM_POS(state.gameCam, &camera.x, &camera.y, &camera.z);

  bool found = MarchFindsTarget(camera);
  if (found && state.abilityActive > 0) {
    SET_TIME_SCALE(findTimeScale);
  }
  float offsetY = IS_CHAR_IN_ANY_CAR(state.playerPed) ? inCarOffsetY : 0.0f;
  int32_t shade = found ? markedShade : -1;
  DRAW_SPRITE(state.reticleTexture, reticleX, reticleY + offsetY, reticleWidth, reticleHeight, 0.0f,
              shade, shade, shade, reticleAlpha);
}
