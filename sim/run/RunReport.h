// The summary of a run that halvenor-sim prints when it is done.
#pragma once

#include <cstdio>
#include <string>

#include "sim/run/ScenarioRun.h"

namespace sim {

void PrintRunReport(std::FILE* out, const std::string& scenarioPath, const RunSettings& settings,
                    const RunSummary& summary);

}  // namespace sim
