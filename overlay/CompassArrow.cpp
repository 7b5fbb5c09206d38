#include "overlay/CompassArrow.h"

#include "host/OverlayState.h"
#include "overlay/RadarFrame.h"

namespace {

constexpr float compassArrowSize = 0.03f;
constexpr int32_t arrowAlpha = 230;

}  // namespace

void DrawCompassArrow() {
  GET_GAME_CAM(&state.gameCam);
  GET_CAM_ROT(state.gameCam, &state.compassCamRot[0], &state.compassCamRot[1],
              &state.compassCamRot[2]);
  float heading = state.compassCamRot[2];
  // Red, green and blue -1: every bit set, the texture's own colours.
  DRAW_SPRITE(state.arrowTexture, radarCentreX, radarCentreY, compassArrowSize, compassArrowSize,
              -heading, -1, -1, -1, arrowAlpha);
}
