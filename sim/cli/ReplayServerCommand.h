// halvenor-sim replay-server: the viewer's replay process of one run
// (sim/view/ReplayProcess.h), started by the viewer alone, so left out of --help.
#pragma once

#include <CLI/CLI.hpp>

#include "sim/view/ReplayProcess.h"

namespace sim {

CLI::App* AddReplayServerCommand(CLI::App& app, view::ReplaySettings& settings);

}  // namespace sim
