// The F3 switch-camera sequence: a scripted camera closes in above the player,
// rises, flies to a random destination, moves the player there and comes down.
#pragma once

// Reads F3 and starts a sequence when none runs.
void HandleSwitchKey();
