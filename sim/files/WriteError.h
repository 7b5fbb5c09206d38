// Why a write to a file failed, as an errno value for std::strerror.
#pragma once

namespace sim {

// The reason for the write that just failed: errno, what the platform's C
// runtime should have put there, or EIO where it put nothing.
int WriteError();

}  // namespace sim
