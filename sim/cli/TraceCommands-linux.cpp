#include "sim/cli/TraceCommands.h"

#include "sim/cli/CheckCommand.h"
#include "sim/cli/DiffCommand.h"

namespace sim {

struct TraceCommands {
  DiffArguments diffArguments;
  CLI::App* diff = nullptr;
  CheckArguments checkArguments;
  CLI::App* check = nullptr;
};

std::shared_ptr<TraceCommands> AddTraceCommands(CLI::App& app) {
  auto commands = std::make_shared<TraceCommands>();
  commands->diff = AddDiffCommand(app, commands->diffArguments);
  commands->check = AddCheckCommand(app, commands->checkArguments);
  return commands;
}

std::optional<int> RunChosenTraceCommand(const TraceCommands& commands) {
  if (commands.diff->parsed()) {
    return RunDiff(commands.diffArguments);
  }
  if (commands.check->parsed()) {
    return RunCheck(commands.checkArguments);
  }
  return std::nullopt;
}

}  // namespace sim
