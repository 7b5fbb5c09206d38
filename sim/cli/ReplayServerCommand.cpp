/*
 * Declares the subcommand that the viewer starts for its replay process, binding its arguments to
 * the caller's settings; it runs nothing itself.
 */
#include "sim/cli/ReplayServerCommand.h"

namespace sim {

CLI::App* AddReplayServerCommand(CLI::App& app, view::ReplaySettings& settings) {
  CLI::App* replay = app.add_subcommand(
      "replay-server",
      "The viewer's replay process: answers requests for pictures on descriptor 3");
  // Started by the viewer only: not listed in --help.
  replay->group("");
  // Positionals are filled in the order they are added, so whoever starts the process must pass
  // SCENARIO before PLUGIN.
  replay->add_option("SCENARIO", settings.scenario, "the run's kept scenario")->required();
  replay->add_option("PLUGIN", settings.plugin, "the run's kept plug-in")->required();
  replay->add_option("--scratch", settings.scratch, "folder for the pictures on their way")
      ->required();
  replay->add_option("--frames", settings.frames, "the run's frame count")->required();
  return replay;
}

}  // namespace sim
