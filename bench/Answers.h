// Handlers that answer the plug-in's natives from a fixed world, chosen so that
// every frame takes the longest path: whatever the reticle probes is occupied,
// nobody there is aimed at, timer A has always run out and the flash never
// fades.
#pragma once

#include "sim/host/Host.h"

void AnswerFromFixedWorld(sim::Host& host);
