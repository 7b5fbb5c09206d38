/*
 * Draws the radar frame and three status bars anew from the character's current health and armour
 * and the shared special meter. Both frame boxes go first, then a faint full-length background per
 * bar, then the value bars over them. Each bar goes through DrawBar, so a background and its value
 * share left edge, scale and colour and differ only in length and alpha.
 */
#include "overlay/StatusBars.h"

#include "host/OverlayState.h"
#include "overlay/RadarFrame.h"
#include "overlay/MeterBar.h"

namespace {

constexpr float radarInnerCentreY = 0.843f;
constexpr float radarOuterWidth = 0.18f;
constexpr float radarOuterHeight = 0.21f;
constexpr float radarInnerWidth = 0.17f;
constexpr float radarInnerHeight = 0.1796f;
constexpr float barRowY = 0.945f;
constexpr float barHeight = 0.01f;
constexpr float healthBarLeft = 0.021f;
constexpr float armourBarLeft = 0.107f;
// Units that would fill the whole screen width.
constexpr float healthBarScale = 1200.0f;
constexpr float armourBarScale = 2460.0f;
constexpr float barBackgroundValue = 100.0f;
constexpr int32_t backgroundAlpha = 70;

constexpr BarColour healthColour = {95, 140, 105};
constexpr BarColour armourColour = {62, 160, 206};

// A bar keeps its left edge and grows to the right by value / scale of the screen.
void DrawBar(float left, float scale, float value, BarColour colour, int32_t alpha) {
  // DRAW_RECT takes a centre, so half the width is added to the left edge. Value 100 at scale 1200
  // from 0.021 gives centre 0.0627, width 0.0833 and right edge 0.1043, just short of the armour
  // bar.
  float centreX = left + value / (scale * 2.0f);
  float width = value / scale;
  DRAW_RECT(centreX, barRowY, width, barHeight, colour.red, colour.green, colour.blue, alpha);
}

// Health is drawn less 100; anything outside 100..300 shows as an empty bar.
uint32_t ShownHealth(int32_t health) {
  // Unsigned on purpose: health 50 wraps to 4294967246 and fails the one upper check, while 250
  // gives 150.
  uint32_t shown = static_cast<uint32_t>(health) - 100u;
  return shown > 200u ? 0u : shown;
}

}  // namespace

void DrawStatusBars() {
  int32_t health = 0;
  int32_t armour = 0;
  GET_CHAR_HEALTH(state.playerPed, &health);
  GET_CHAR_ARMOUR(state.playerPed, &armour);
  float healthValue = static_cast<float>(ShownHealth(health));
  float armourValue = static_cast<float>(static_cast<uint32_t>(armour));

  DRAW_RECT(radarCentreX, radarCentreY, radarOuterWidth, radarOuterHeight, 0, 0, 0, 150);
  DRAW_RECT(radarCentreX, radarInnerCentreY, radarInnerWidth, radarInnerHeight, 200, 200, 200, 150);
  DrawBar(healthBarLeft, healthBarScale, barBackgroundValue, healthColour, backgroundAlpha);
  DrawBar(armourBarLeft, armourBarScale, barBackgroundValue, armourColour, backgroundAlpha);
  DrawBar(specialBarLeft, specialBarScale, barBackgroundValue, specialColour, backgroundAlpha);
  DrawBar(healthBarLeft, healthBarScale, healthValue, healthColour, barAlpha);
  DrawBar(armourBarLeft, armourBarScale, armourValue, armourColour, barAlpha);
  DrawBar(specialBarLeft, specialBarScale, state.specialMeter, specialColour, barAlpha);
  HIDE_HUD_AND_RADAR_THIS_FRAME();
}
