#pragma once

// F4 switches the overlay; every press also grants armour and reloads the textures.
void HandleHudToggle();
