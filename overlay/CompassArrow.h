#pragma once

// The arrow on the radar frame, turned against the game camera's heading.
void DrawCompassArrow();
