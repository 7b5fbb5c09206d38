// The one way the simulator starts a child process: a program with its
// arguments, its standard streams opened on the files named, optionally in a
// process group of its own and with a signal mask of its own. Every call that
// prepares the child is checked, and a failure says which and why.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace sim {

struct ChildCommand {
  std::filesystem::path program;
  // argv[0] first: the name the child is given.
  std::vector<std::string> arguments;
  // Standard output and error; an empty `errors` shares standard output's file.
  // Standard input is /dev/null.
  std::filesystem::path output = "/dev/null";
  std::filesystem::path errors{};
  // Files the child opens for writing are created afresh (O_TRUNC), mode 0600.
  bool ownProcessGroup = false;
  // The child's mask; the caller's when none.
  std::optional<sigset_t> signalMask = std::nullopt;
  // A descriptor of the caller's the child gets as its descriptor 3; none when -1.
  int descriptor3 = -1;
};

// The child's pid. Throws std::runtime_error "cannot start PROGRAM: STEP: REASON"
// when a step of its preparation fails or the program cannot be started.
pid_t StartChild(const ChildCommand& command);

// The child's wait status once it has ended, reaping it. Throws
// std::runtime_error with the system's reason when it cannot be waited for.
int AwaitChild(pid_t child);

// "killed by signal 9 (Killed)" or "exit status 3": how a wait status ended.
std::string DescribeEnding(int waitStatus);

}  // namespace sim
