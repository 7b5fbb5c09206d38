// The plug-in reads keys from user32 itself; the host still records each read,
// as its own GetKeyState does on Linux.
#pragma once

#include <windows.h>

namespace sim {

// Points the module's import of user32's GetKeyState at a recorder that calls
// the real one and records what it answered. Throws std::runtime_error when the
// module imports no GetKeyState from user32.
void RecordKeyReads(HMODULE module);

}  // namespace sim
