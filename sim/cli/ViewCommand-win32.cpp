// The Windows runner replays runs under wine; the viewer serves them from Linux.
#include "sim/cli/ViewCommand.h"

namespace sim {

ViewCommand::ViewCommand(CLI::App&) {}

int ViewCommand::Run() const {
  return 2;
}

}  // namespace sim
