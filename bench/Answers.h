// Handlers that answer the plug-in's natives from a fixed world, chosen so that
// every frame takes the longest path: whatever the reticle probes is occupied,
// nobody there is aimed at, timer A has always run out and the flash never
// fades.
#pragma once

#include "sim/scripthook/Host.h"

void AnswerFromFixedWorld(sim::Host& host);

// For the call path alone: no handler and no recording. The host answers a
// native with a result but no handler with 0, and all the code that runs on the
// caller's side is the caller's own.
void PrepareHostForCalls(sim::Host& host);
