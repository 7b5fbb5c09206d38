#include "switchcam/UpdateSwitch.h"
#include "host/OverlayState.h"
#include "switchcam/ScreenFlash.h"

namespace {

// Timer A milliseconds after which a timed stage ends.
constexpr uint32_t stageMilliseconds = 150;
// Horizontal distance from the destination at which the flight ends.
constexpr float arrivalDistance = 20.0f;

// Each pass covers 1/N of the way left to the target.
constexpr float closeInSteps = 20.0f;
constexpr float riseSteps = 30.0f;
constexpr float flySteps = 50.0f;
constexpr float descendSteps = 30.0f;

// The camera's jump at the end of each rising or descending stage.
constexpr float cameraJump = 100.0f;
// How far the eased-toward height moves when a stage ends.
constexpr float closeInClimb = 130.0f;
constexpr float riseClimb = 140.0f;
constexpr float descendDrop = 130.0f;

constexpr int32_t riseTintRed = 20;
constexpr int32_t riseTintBlue = 30;

float Ease(float value, float target, float steps) {
  return value + (target - value) / steps;
}

void EaseCamera(float x, float y, float z, float steps) {
  state.switchCamX = Ease(state.switchCamX, x, steps);
  state.switchCamY = Ease(state.switchCamY, y, steps);
  state.switchCamZ = Ease(state.switchCamZ, z, steps);
}

void PlaceCamera() {
  SET_CAM_POS(state.switchCam, state.switchCamX, state.switchCamY, state.switchCamZ);
}

// The timer counts up from its restart; a huge reading is long past, never negative.
bool StageTimeIsUp() {
  return TIMERA() > stageMilliseconds;
}

// Far from the origin a fiftieth of a short way rounds to nothing: the easing
// then leaves the camera where it was, as close as floats let it come.
bool SameFloat(float a, float b) {
  return __builtin_bit_cast(uint32_t, a) == __builtin_bit_cast(uint32_t, b);
}

float DistanceToDestination() {
  float dx = state.switchCamX - state.switchDestX;
  float dy = state.switchCamY - state.switchDestY;
  float squares = dx * dx + dy * dy;
  return static_cast<float>(__builtin_sqrt(static_cast<double>(squares)));
}

void DrawTint() {
  if (state.switchStage > 0) {
    const SwitchTint& tint = state.switchTint;
    DRAW_RECT(0.0f, 0.0f, 2.0f, 2.0f, tint.red, tint.green, tint.blue, tint.alpha);
  }
}

// Stage 1: close in on a point just above the player character.
void CloseIn() {
  GET_CHAR_COORDINATES(state.playerPed, &state.switchPedX, &state.switchPedY,
                       &state.switchAltitude);
  state.switchAltitude += static_cast<float>(state.switchRiseOffset);
  EaseCamera(state.switchPedX, state.switchPedY, state.switchAltitude, closeInSteps);
  PlaceCamera();
  POINT_CAM_AT_PED(state.switchCam, state.playerPed);
  if (!StageTimeIsUp()) {
    return;
  }
  state.switchCamZ += cameraJump;
  state.switchAltitude += closeInClimb;
  SETTIMERA();
  state.switchStage = 2;
  state.switchTint.red += riseTintRed;
  state.switchTint.blue += riseTintBlue;
  StartFlash();
  PlaceCamera();
  SET_CAM_ROT(state.switchCam, 0.0f, 0.0f, -90.0f);
  SETTIMERA();
  POINT_CAM_AT_COORD(state.switchCam, state.switchCamX, state.switchCamY);
}

// Stages 2 to 4: rise above where the player character stood.
void Rise() {
  EaseCamera(state.switchPedX, state.switchPedY, state.switchAltitude, riseSteps);
  PlaceCamera();
  if (!StageTimeIsUp()) {
    return;
  }
  state.switchCamZ += cameraJump;
  state.switchAltitude += riseClimb;
  StartFlash();
  PlaceCamera();
  SETTIMERA();
  ++state.switchStage;
}

// Stage 5: fly level to the destination and move the player character there.
void Fly() {
  float fromX = state.switchCamX;
  float fromY = state.switchCamY;
  state.switchCamX = Ease(state.switchCamX, state.switchDestX, flySteps);
  state.switchCamY = Ease(state.switchCamY, state.switchDestY, flySteps);
  POINT_CAM_AT_COORD(state.switchCam, state.switchCamX, state.switchCamY);
  PlaceCamera();
  bool stalled = SameFloat(fromX, state.switchCamX) && SameFloat(fromY, state.switchCamY);
  if (!(DistanceToDestination() < arrivalDistance) && !stalled) {
    return;
  }
  state.switchStage = 6;
  StartFlash();
  PlaceCamera();
  SETTIMERA();
  SET_CHAR_COORDINATES(state.playerPed, state.switchDestX, state.switchDestY, state.switchGroundZ);
  state.switchAltitude -= descendDrop;
}

// Stages 6 and 7: come down above the destination.
void Descend() {
  EaseCamera(state.switchDestX, state.switchDestY, state.switchGroundZ + state.switchAltitude,
             descendSteps);
  PlaceCamera();
  if (!StageTimeIsUp()) {
    return;
  }
  state.switchCamZ -= cameraJump;
  state.switchAltitude -= descendDrop;
  StartFlash();
  PlaceCamera();
  SETTIMERA();
  ++state.switchStage;
}

// Hands the view back to the game camera and releases the scripted one.
void EndSwitch() {
  ACTIVATE_SCRIPTED_CAMS(false, false);
  DESTROY_CAM(state.switchCam);
  CLEAR_TIMECYCLE_MODIFIER();
  SET_TIME_SCALE(1.0f);
  state.switchStage = 0;
}

}  // namespace

// Each block tests the stage as the blocks before it left it, so a stage that
// ends lets the next one take its first step in the same pass.
void UpdateSwitch() {
  DrawTint();
  if (state.switchStage == 1) {
    CloseIn();
  }
  if (state.switchStage >= 2 && state.switchStage <= 4) {
    Rise();
  }
  if (state.switchStage == 5) {
    Fly();
  }
  if (state.switchStage == 6 || state.switchStage == 7) {
    Descend();
  }
  if (state.switchStage >= 8) {
    EndSwitch();
  }
}
