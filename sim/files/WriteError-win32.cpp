#include "sim/files/WriteError.h"

#include <cerrno>
#include <cstdlib>

namespace sim {

// Under wine a write to a full disk stores what fits and succeeds; its C
// runtime then fails the write with EINVAL and no system error, where
// Microsoft's reports such a short write as ENOSPC.
int WriteError() {
  if (errno == EINVAL && _doserrno == 0) {
    return ENOSPC;
  }
  return errno != 0 ? errno : EIO;
}

}  // namespace sim
