// halvenor-sim play [SCENARIO]: the plug-in played live in the browser, paced
// to real time, and the session kept as a run folder with the scenario that
// plays it again (docs/play.md).
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "sim/run/RunGuard.h"

namespace sim {

struct PlayArguments {
  std::string scenario;  // empty: a small world of its own
  std::string out = "out/session";
  std::string host = "127.0.0.1";
  int port = 8421;
  std::string plugin;
};

CLI::App* AddPlayCommand(CLI::App& app, PlayArguments& arguments);
// 0 once the session is kept (after Stop, SIGINT or SIGTERM); 2, with one line
// on standard error, when the scenario cannot be read, the port cannot be
// had, or the run folder cannot be written.
int RunPlay(const PlayArguments& arguments);

}  // namespace sim
