// halvenor-sim replay RECORDING: the plug-in answered from a recorded trace,
// stopped at its first request that the recording does not have (docs/replay.md).
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace sim {

struct ReplayArguments {
  std::string recording;
  std::string plugin;
  std::string outDir;
  bool compress = false;
  std::string pictures;  // empty for none
  double frameTimeout = 0.0;
};

CLI::App* AddReplayCommand(CLI::App& app, ReplayArguments& arguments);
// 0 when every request matched to the recording's end, 1 at the first that
// differs, 2 for a recording, plug-in or output folder that cannot be used.
int RunReplay(const ReplayArguments& arguments);

}  // namespace sim
