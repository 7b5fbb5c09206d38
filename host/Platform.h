// The three Windows things the plug-in uses, declared here because the Windows
// target builds without the platform's headers.
#pragma once

#include <stdint.h>

#if defined(_WIN32)
#define HALVENOR_WINAPI __stdcall
#define HALVENOR_ENTRY_POINT
#else
// On Linux the loader finds DllMain by name, so it is the one exported symbol.
#define HALVENOR_WINAPI
#define HALVENOR_ENTRY_POINT __attribute__((visibility("default")))
#endif

using BOOL = int;
using DWORD = unsigned long;
using HINSTANCE = struct HINSTANCE__*;
using LPVOID = void*;

inline constexpr BOOL TRUE = 1;
inline constexpr DWORD DLL_PROCESS_ATTACH = 1;

extern "C" short HALVENOR_WINAPI GetKeyState(int virtualKey);

static_assert(sizeof(void*) == 4, "the host's interface is 32-bit");
static_assert(sizeof(DWORD) == 4);
