// The running switch-camera sequence, one step each frame (see StartSwitch.h).
#pragma once

// Draws the tint and takes one step of the running sequence.
void UpdateSwitch();
