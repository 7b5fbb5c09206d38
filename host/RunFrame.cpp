/*
 * Runs the features in a fixed order: player handles first, then the overlay while it is enabled,
 * then the camera switch and flash whether it is or not.
 */
#include "host/RunFrame.h"

#include "host/OverlayState.h"
#include "host/RefreshPlayer.h"
#include "overlay/Ability.h"
#include "overlay/AimReticle.h"
#include "overlay/CompassArrow.h"
#include "overlay/HudToggle.h"
#include "overlay/StatusBars.h"
#include "overlay/WantedStars.h"
#include "switchcam/ScreenFlash.h"
#include "switchcam/StartSwitch.h"
#include "switchcam/UpdateSwitch.h"

void RunFrame() {
  RefreshPlayer();
  HandleHudToggle();
  // Tested after HandleHudToggle, so a change made there counts in the same frame.
  if (state.hudEnabled) {
    RechargeSpecialMeter();
    DrawStatusBars();
    DrawCompassArrow();
    DrawWantedStars();
    UpdateSpecialAbility();
    HandleAbilityKey();
    DrawAimReticle();
  }
  HandleSwitchKey();
  UpdateSwitch();
  DrawFlash();
}
