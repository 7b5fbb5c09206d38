#include "host/RunFrame.h"

#include "host/OverlayState.h"
#include "host/RefreshPlayer.h"
#include "switchcam/ScreenFlash.h"
#include "switchcam/SwitchCamera.h"

void RunFrame() {
  RefreshPlayer();
  HandleSwitchKey();
  UpdateSwitch();
  DrawFlash();
}
