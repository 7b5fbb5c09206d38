/*
 * Fills the shared state index first, because the character lookup takes it.
 */
#include "host/RefreshPlayer.h"

#include "host/OverlayState.h"

void RefreshPlayer() {
  state.playerIndex = CONVERT_INT_TO_PLAYERINDEX(GET_PLAYER_ID());
  GET_PLAYER_CHAR(state.playerIndex, &state.playerPed);
}
