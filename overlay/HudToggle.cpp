#include "overlay/HudToggle.h"

#include "host/Keys.h"
#include "host/OverlayState.h"

namespace {

// Handles are replaced on every press and never released: the game keeps them valid.
void LoadHudTextures() {
  state.reticleTexture = GET_TEXTURE(LOAD_TXD("blips"), "RADAR_LEVEL");
  state.arrowTexture = GET_TEXTURE(LOAD_TXD("buttons_360"), "UP_ARROW");
  state.starTexture = GET_TEXTURE(LOAD_TXD("HUD"), "FAVORITE_STAR");
}

}  // namespace

void HandleHudToggle() {
  if (!KeyLatch(state.hudKeyLatch, f4Key)) {
    return;
  }
  state.hudEnabled = !state.hudEnabled;
  ADD_ARMOUR_TO_CHAR(state.playerPed);
  LoadHudTextures();
}
