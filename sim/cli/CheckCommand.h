// halvenor-sim check SCENARIOS... --golden DIR: runs every scenario in a
// process of its own, several at once, and compares each trace with its
// golden trace DIR/NAME.jsonl.zst; --update writes those golden traces.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "sim/run/RunGuard.h"

namespace sim {

struct CheckArguments {
  std::vector<std::string> scenarios;
  std::string golden;
  unsigned jobs = 0;  // 0: one per processor
  bool update = false;
  std::string shard;
  std::string plugin;
  std::string keep;  // where the run folders of scenarios that differ are kept; empty keeps none
  double frameTimeoutSeconds = guard::defaultFrameTimeoutSeconds;
};

CLI::App* AddCheckCommand(CLI::App& app, CheckArguments& arguments);
// 0 when every trace is as its golden one (with --update: every run succeeded),
// 1 when one differs or a run fails, 2 for trouble with the suite itself,
// 128 + N when signal N interrupts it.
int RunCheck(const CheckArguments& arguments);

}  // namespace sim
