/*
 * Adds no trace command, so the chosen command is never one of them.
 */
#include "sim/cli/TraceCommands.h"

namespace sim {

struct TraceCommands {};

std::shared_ptr<TraceCommands> AddTraceCommands(CLI::App&) {
  return std::make_shared<TraceCommands>();
}

std::optional<int> RunChosenTraceCommand(const TraceCommands&) {
  return std::nullopt;
}

}  // namespace sim
