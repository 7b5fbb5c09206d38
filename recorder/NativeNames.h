// The names of the natives the plug-in calls, by hash: the recorder writes
// each call with its name, as the trace does.
#pragma once

#include <stdint.h>

// Null for a hash the plug-in does not call.
const char* NativeNameOf(uint32_t hash);
