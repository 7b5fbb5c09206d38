// A scenario run in a process of its own ("halvenor-sim run" of this very
// program), so that every plug-in gets a fresh process, as in the game; and
// the check's interrupts, passed on to the runs going on.
#pragma once

#include <filesystem>
#include <string>

namespace sim {

struct ScenarioRunOptions {
  std::string plugin;  // empty: the built one
  double frameTimeoutSeconds = 0.0;
};

struct ProcessOutcome {
  enum class Ending : unsigned char { Succeeded, Failed, Interrupted };
  Ending ending = Ending::Failed;
  // Why it failed: the run's error line, or how the process ended.
  std::string failure;
};

// Blocks SIGINT, SIGTERM and SIGHUP in the calling thread, and so in every
// thread it starts later, and starts the thread that takes them: from the first
// on no run starts, and each is passed on to the runs going on, which remove
// their output and end. Called before any other thread starts.
void PassInterruptsToRuns();
// The signal of the first interrupt; 0 while there has been none.
int InterruptSignal();

// Runs SCENARIO with its trace into outDir/trace.jsonl.zst (no pictures).
// Interrupted when an interrupt kept the run from starting or ended it.
ProcessOutcome RunScenarioProcess(const std::filesystem::path& scenario,
                                  const std::filesystem::path& outDir,
                                  const ScenarioRunOptions& options);

}  // namespace sim
