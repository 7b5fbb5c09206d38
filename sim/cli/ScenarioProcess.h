// A scenario run in a process of its own ("halvenor-sim run" of this very
// program), so that every plug-in gets a fresh process, as in the game.
#pragma once

#include <filesystem>
#include <string>

namespace sim {

struct ProcessOutcome {
  bool succeeded = false;
  // Why not: the run's error line, or how the process ended.
  std::string failure;
};

// Runs SCENARIO with its trace into outDir/trace.jsonl.zst (no pictures); the
// plug-in is the built one unless `plugin` names another.
ProcessOutcome RunScenarioProcess(const std::filesystem::path& scenario,
                                  const std::filesystem::path& outDir, const std::string& plugin);

}  // namespace sim
