// The world as the demo's pictures show it: the snapshots of the frames a run of
// scenarios/demo.toml draws (every 30th), from the plug-in in the substitute host.
#pragma once

#include <vector>

#include "sim/world/FrameSnapshot.h"

std::vector<sim::FrameSnapshot> DemoPictureSnapshots();
