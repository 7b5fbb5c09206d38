// The system's own words for a Windows error code.
#pragma once

#include <windows.h>

#include <string>

namespace sim {

// FormatMessage's text for error, on one line without its closing full stop,
// and the code beside it: "Module not found (error 126)".
std::string SystemMessage(DWORD error);

}  // namespace sim
