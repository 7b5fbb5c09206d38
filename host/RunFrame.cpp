#include "host/RunFrame.h"

#include "host/OverlayState.h"
#include "host/RefreshPlayer.h"

void RunFrame() {
  RefreshPlayer();
}
