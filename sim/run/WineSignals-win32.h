// Under wine, SIGTERM, SIGHUP and SIGXFSZ keep the Linux default, which ends the
// process with no word to the program. The runner takes them itself, with the
// Linux system calls: an interrupt's handler writes the signal's number into a
// pipe, and a thread of the runner's that waits on the pipe ends the run for
// it; SIGXFSZ is ignored, so that a file-size limit fails the write instead.
#pragma once

namespace sim::guard::platform {

// Takes SIGTERM, SIGHUP and SIGXFSZ under wine; does nothing on Windows itself.
void TakeWineSignals();

}  // namespace sim::guard::platform
