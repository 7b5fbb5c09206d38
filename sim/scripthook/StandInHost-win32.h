// The runner's side of the stand-in ScriptHook.dll: the table of host entries
// it hands over, each forwarding to the substitute host.
#pragma once

#include "sim/scripthook/HostTable-win32.h"

namespace sim {

// Entries never let an exception into the Microsoft-ABI frames between them and
// the plug-in: a failure there ends the process with a message.
const HostTable& StandInHostTable();

}  // namespace sim
