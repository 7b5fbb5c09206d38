#include "sim/cli/ScenarioProcess.h"

#include <pthread.h>
#include <sys/wait.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>
#include <fstream>
#include <mutex>
#include <thread>
#include <vector>

#include "sim/run/ChildProcess.h"

namespace sim {

namespace {

constexpr int interruptSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The runs going on and the first interrupt. A run starts, and an interrupt is
// passed on, under one lock: no run starts after an interrupt unseen by it.
struct Runs {
  std::mutex mutex;
  std::vector<pid_t> going;
  std::atomic<int> interrupt = 0;
  sigset_t startMask;  // the check's mask before it blocked the interrupts: the runs'
};

Runs runs;

[[noreturn]] void PassOn(sigset_t signals) {
  for (;;) {
    int signal = 0;
    if (sigwait(&signals, &signal) != 0) {
      continue;
    }
    std::lock_guard lock(runs.mutex);
    if (runs.interrupt == 0) {
      runs.interrupt = signal;
    }
    for (pid_t run : runs.going) {
      kill(run, signal);
    }
  }
}

// The last line the run wrote on standard error, without the program's name.
std::string ErrorLine(const std::filesystem::path& errors) {
  std::ifstream in(errors);
  std::string line;
  std::string last;
  while (std::getline(in, line)) {
    if (!line.empty()) {
      last = line;
    }
  }
  const std::string prefix = "halvenor-sim: ";
  return last.starts_with(prefix) ? last.substr(prefix.size()) : last;
}

std::string HowItEnded(int status, const std::filesystem::path& errors) {
  if (WIFSIGNALED(status)) {
    return "the run was " + DescribeEnding(status);
  }
  std::string line = ErrorLine(errors);
  if (!line.empty()) {
    return line;
  }
  return "the run ended with " + DescribeEnding(status);
}

std::vector<std::string> RunArguments(const std::filesystem::path& scenario,
                                      const std::filesystem::path& outDir,
                                      const ScenarioRunOptions& options) {
  char timeout[32];
  std::to_chars_result end =
      std::to_chars(timeout, timeout + sizeof timeout, options.frameTimeoutSeconds);
  std::vector<std::string> arguments = {"halvenor-sim",
                                        "run",
                                        scenario.string(),
                                        "--out",
                                        outDir.string(),
                                        "--no-pictures",
                                        "--compress",
                                        "--frame-timeout",
                                        std::string(timeout, end.ptr)};
  // check reads the run's output once and removes it: it need not reach the disk.
  arguments.push_back("--no-sync");
  if (!options.plugin.empty()) {
    arguments.insert(arguments.end(), {"--plugin", options.plugin});
  }
  return arguments;
}

const std::filesystem::path& Self() {
  static const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  return self;
}

// Throws std::runtime_error saying why when the run cannot start.
pid_t Start(const std::vector<std::string>& arguments, const std::filesystem::path& errors) {
  // In a process group of its own, so that a Ctrl-C on the terminal reaches the
  // check alone, which passes it on once it has stopped starting runs.
  return StartChild({Self(), arguments, "/dev/null", errors, true, runs.startMask});
}

// The run's wait status, or -1 with errno. It is waited for before it is
// reaped, so that no interrupt goes to another process that has taken its pid.
int AwaitEnd(pid_t run) {
  siginfo_t ended{};
  while (waitid(P_PID, static_cast<id_t>(run), &ended, WEXITED | WNOWAIT) < 0 && errno == EINTR) {
  }
  {
    std::lock_guard lock(runs.mutex);
    runs.going.erase(std::find(runs.going.begin(), runs.going.end(), run));
  }
  int status = 0;
  while (waitpid(run, &status, 0) < 0) {
    if (errno != EINTR) {
      return -1;
    }
  }
  return status;
}

}  // namespace

void PassInterruptsToRuns() {
  sigset_t signals;
  sigemptyset(&signals);
  for (int signal : interruptSignals) {
    sigaddset(&signals, signal);
  }
  pthread_sigmask(SIG_BLOCK, &signals, &runs.startMask);
  std::thread(PassOn, signals).detach();
}

int InterruptSignal() {
  return runs.interrupt;
}

ProcessOutcome RunScenarioProcess(const std::filesystem::path& scenario,
                                  const std::filesystem::path& outDir,
                                  const ScenarioRunOptions& options) {
  std::filesystem::path errors = outDir;
  errors += ".stderr";
  const std::vector<std::string> arguments = RunArguments(scenario, outDir, options);
  pid_t run = 0;
  {
    std::lock_guard lock(runs.mutex);
    if (runs.interrupt != 0) {
      return {ProcessOutcome::Ending::Interrupted, ""};
    }
    try {
      run = Start(arguments, errors);
    } catch (const std::runtime_error& error) {
      return {ProcessOutcome::Ending::Failed, error.what()};
    }
    runs.going.push_back(run);
  }
  int status = AwaitEnd(run);
  if (status < 0) {
    return {ProcessOutcome::Ending::Failed,
            std::string("cannot wait for the run: ") + std::strerror(errno)};
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    return {ProcessOutcome::Ending::Succeeded, ""};
  }
  if (runs.interrupt != 0) {
    return {ProcessOutcome::Ending::Interrupted, ""};
  }
  return {ProcessOutcome::Ending::Failed, HowItEnded(status, errors)};
}

}  // namespace sim
