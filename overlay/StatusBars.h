#pragma once

// The radar frame and the health, armour and special bars; hides the game's HUD.
void DrawStatusBars();
