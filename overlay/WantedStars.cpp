#include "overlay/WantedStars.h"

#include "host/OverlayState.h"

namespace {

constexpr int32_t starCount = 5;
// The third is one float step above the float nearest 0.955, keeping the spacing even.
constexpr float starX[starCount] = {0.925f, 0.94f, 0.95500004f, 0.97f, 0.985f};
constexpr float starRowY = 0.03f;
constexpr float starWidth = 0.017f;
constexpr float starHeight = 0.024f;
constexpr int32_t starAlpha = 200;

}  // namespace

// Star k shows while the wanted level is above k; the first "no" ends the row.
void DrawWantedStars() {
  for (int32_t star = 0; star < starCount; ++star) {
    if (!IS_WANTED_LEVEL_GREATER(state.playerIndex, star)) {
      return;
    }
    DRAW_SPRITE(state.starTexture, starX[star], starRowY, starWidth, starHeight, 0.0f, -1, -1, -1,
                starAlpha);
  }
}
