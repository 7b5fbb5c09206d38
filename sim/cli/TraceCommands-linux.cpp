/*
 * Gathers the options and subcommand handles of the trace commands in one heap object, and later
 * runs the command that was parsed. AddTraceCommands must come before the command line is parsed
 * and RunChosenTraceCommand after it, on the same object: the first sets the pointers that the
 * second dereferences.
 */
#include "sim/cli/TraceCommands.h"

#include "sim/cli/CheckCommand.h"
#include "sim/cli/DiffCommand.h"
#include "sim/cli/PlayCommand.h"
#include "sim/cli/ReplayCommand.h"
#include "sim/cli/ReplayServerCommand.h"
#include "sim/cli/ViewCommand.h"

namespace sim {

struct TraceCommands {
  DiffArguments diffArguments;
  CLI::App* diff = nullptr;
  CheckArguments checkArguments;
  CLI::App* check = nullptr;
  ViewArguments viewArguments;
  CLI::App* view = nullptr;
  PlayArguments playArguments;
  CLI::App* play = nullptr;
  ReplayArguments replayArguments;
  CLI::App* replay = nullptr;
  view::ReplaySettings replaySettings;
  CLI::App* replayServer = nullptr;
};

std::shared_ptr<TraceCommands> AddTraceCommands(CLI::App& app) {
  // Allocated before any option is added, because AddViewCommand ties its options to the addresses
  // of these members; they stay put while the shared pointer is passed around.
  auto commands = std::make_shared<TraceCommands>();
  commands->diff = AddDiffCommand(app, commands->diffArguments);
  commands->check = AddCheckCommand(app, commands->checkArguments);
  commands->view = AddViewCommand(app, commands->viewArguments);
  commands->play = AddPlayCommand(app, commands->playArguments);
  commands->replay = AddReplayCommand(app, commands->replayArguments);
  commands->replayServer = AddReplayServerCommand(app, commands->replaySettings);
  return commands;
}

// The parsed flags are tested in turn and the first match returns, so one call runs at most one
// command.
std::optional<int> RunChosenTraceCommand(const TraceCommands& commands) {
  if (commands.diff->parsed()) {
    return RunDiff(commands.diffArguments);
  }
  if (commands.check->parsed()) {
    return RunCheck(commands.checkArguments);
  }
  if (commands.view->parsed()) {
    return RunView(commands.viewArguments);
  }
  if (commands.play->parsed()) {
    return RunPlay(commands.playArguments);
  }
  if (commands.replay->parsed()) {
    return RunReplay(commands.replayArguments);
  }
  if (commands.replayServer->parsed()) {
    return view::ServeReplays(commands.replaySettings);
  }
  return std::nullopt;
}

}  // namespace sim
