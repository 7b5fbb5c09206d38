// Where the radar frame sits: its outer box and the compass arrow share this centre.
#pragma once

inline constexpr float radarCentreX = 0.1064f;
inline constexpr float radarCentreY = 0.851f;
