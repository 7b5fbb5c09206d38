#pragma once

// While the right mouse button is held: the reticle, marked when the player
// aims at a character on the camera's line of sight.
void DrawAimReticle();
