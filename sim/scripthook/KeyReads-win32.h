// The plug-in reads keys from user32 itself; the host still records each read,
// as its own GetKeyState does on Linux.
#pragma once

#include <windows.h>

namespace sim {

// Points the module's import of user32's GetKeyState at a recorder that calls
// the real one and records what it answered; a module that imports none reads
// no keys. Throws std::runtime_error when the import cannot be rewritten.
void RecordKeyReads(HMODULE module);

}  // namespace sim
