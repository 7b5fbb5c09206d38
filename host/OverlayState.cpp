#include "host/OverlayState.h"

// Constant-initialised: its values are in place before any code of the library runs.
constinit OverlayState state;
