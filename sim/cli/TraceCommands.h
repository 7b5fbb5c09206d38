// The commands over traces beside "run": diff, check, view (with the viewer's
// replay process) and replay on Linux. The Windows build under wine only runs
// scenarios, so its half adds none.
#pragma once

#include <CLI/CLI.hpp>
#include <memory>
#include <optional>

namespace sim {

struct TraceCommands;

// Adds the commands and the storage of their options, which must outlive parsing.
std::shared_ptr<TraceCommands> AddTraceCommands(CLI::App& app);

// The exit status of the trace command the command line chose; none when it chose another.
std::optional<int> RunChosenTraceCommand(const TraceCommands& commands);

}  // namespace sim
