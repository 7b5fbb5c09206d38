#include "switchcam/StartSwitch.h"
#include "host/CustomFiberThread.h"
#include "host/Keys.h"
#include "host/OverlayState.h"
#include "switchcam/ScreenFlash.h"

namespace {

constexpr SwitchTint startTint = {0, 175, 100, 50};
constexpr int32_t closeInHeight = 5;
constexpr float slowMotionScale = 0.1f;

// Takes the view to a new scripted camera; yields the frame once on the way.
void StartSwitch() {
  GENERATE_RANDOM_FLOAT_IN_RANGE(&state.switchDestX);
  GENERATE_RANDOM_FLOAT_IN_RANGE(&state.switchDestY);
  GET_GROUND_Z_FOR_3D_COORD(state.switchDestX, state.switchDestY, &state.switchGroundZ);

  // Gives the frame back to the host; the rest of this pass runs on a later frame.
  scriptThread.Wait(0);

  // Zero unless the game writes them.
  Camera gameCamera = 0;
  float rotationX = 0.0f;
  float rotationY = 0.0f;
  float rotationZ = 0.0f;
  GET_GAME_CAM(&gameCamera);
  GET_CAM_POS(gameCamera, &state.switchCamX, &state.switchCamY, &state.switchCamZ);
  GET_CAM_ROT(gameCamera, &rotationX, &rotationY, &rotationZ);
  CREATE_CAM(&state.switchCam);
  SET_CAM_POS(state.switchCam, state.switchCamX, state.switchCamY, state.switchCamZ);
  SET_CAM_ROT(state.switchCam, rotationX, rotationY, rotationZ);
  SET_CAM_PROPAGATE(state.switchCam);
  ACTIVATE_SCRIPTED_CAMS(true, true);
  SET_TIMECYCLE_MODIFIER("binocular");
  SET_TIME_SCALE(slowMotionScale);

  state.switchTint = startTint;
  state.switchRiseOffset = closeInHeight;
  state.switchStage = 1;
  SETTIMERA();
  StartFlash();
}

}  // namespace

void HandleSwitchKey() {
  // The latch is taken even while a sequence runs, so F3 must come up before
  // it can start the next one.
  if (KeyLatch(state.switchKeyLatch, f3Key) && state.switchStage == 0) {
    StartSwitch();
  }
}
