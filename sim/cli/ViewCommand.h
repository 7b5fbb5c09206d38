// halvenor-sim view RUN [RUN_B]: a web page on one run or two side by side,
// served on loopback until SIGINT or SIGTERM (docs/viewer.md).
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace sim {

struct ViewArguments {
  std::string run;
  std::string otherRun;
  std::string host = "127.0.0.1";
  int port = 8420;
};

CLI::App* AddViewCommand(CLI::App& app, ViewArguments& arguments);
// 0 once stopped by a signal; 2, with one line on standard error, when a run
// folder cannot be served or the port cannot be had.
int RunView(const ViewArguments& arguments);

}  // namespace sim
