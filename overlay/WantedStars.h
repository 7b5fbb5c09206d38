#pragma once

// Up to five stars in the top right corner, one per wanted level.
void DrawWantedStars();
