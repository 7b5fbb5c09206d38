// The host's native entry, reached by its linker name as a hand-written caller
// without the plug-in's friend access would reach it.
#pragma once

#include "natives/NativeContext.h"

extern "C" void HostSpeedyInvoke(NativeContext* context, unsigned int hash) __asm__(
    "_ZN12NativeInvoke12SpeedyInvokeEP13NativeContextj") __attribute__((cdecl));
