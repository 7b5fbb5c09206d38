/*
 * Returns errno, or EIO for zero, so never 0.
 */
#include "sim/files/WriteError.h"

#include <cerrno>

namespace sim {

int WriteError() {
  return errno != 0 ? errno : EIO;
}

}  // namespace sim
