#pragma once

// Looks up the player index and the player's character for this frame.
void RefreshPlayer();
