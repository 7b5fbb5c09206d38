/*
 * Starts a child with posix_spawn and waits for it. StartChild queues the stream openings and
 * attributes in a SpawnSetup, whose Spawn then launches the program; the child carries out the
 * queued actions in the order they were added. The pid returned must go to AwaitChild, which reaps
 * the child, and DescribeEnding puts the resulting status into words.
 */
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "sim/run/ChildProcess.h"

// Spawn hands this on, so the child gets the caller's whole environment.
extern char** environ;

namespace sim {

namespace {

// posix_spawn's preparations, each released however the start ends.
class SpawnSetup {
 public:
  explicit SpawnSetup(const std::filesystem::path& program) : program_(program) {
    Check(posix_spawn_file_actions_init(&files_), "posix_spawn_file_actions_init");
    // A constructor that throws never reaches the destructor, so files_ has to be released by hand
    // here.
    if (int error = posix_spawnattr_init(&attributes_); error != 0) {
      posix_spawn_file_actions_destroy(&files_);
      Fail("posix_spawnattr_init", error);
    }
  }
  ~SpawnSetup() {
    posix_spawnattr_destroy(&attributes_);
    posix_spawn_file_actions_destroy(&files_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // Only queues the opening: a file that cannot be opened shows up as an error of Spawn, not here.
  // The mode counts only when flags hold O_CREAT.
  void Open(int stream, const std::filesystem::path& file, int flags, const char* what) {
    Check(posix_spawn_file_actions_addopen(&files_, stream, file.c_str(), flags, 0600), what);
  }
  void Share(int from, int to, const char* what) {
    Check(posix_spawn_file_actions_adddup2(&files_, from, to), what);
  }
  // posix_spawn ignores an attribute whose flag is not set, so each value goes with its flag.
  void Attributes(const ChildCommand& command) {
    short flags = 0;
    if (command.ownProcessGroup) {
      // Group 0 stands for the child's own pid, which makes it the leader of a new group.
      Check(posix_spawnattr_setpgroup(&attributes_, 0), "posix_spawnattr_setpgroup");
      flags |= POSIX_SPAWN_SETPGROUP;
    }
    if (command.signalMask) {
      Check(posix_spawnattr_setsigmask(&attributes_, &*command.signalMask),
            "posix_spawnattr_setsigmask");
      flags |= POSIX_SPAWN_SETSIGMASK;
    }
    Check(posix_spawnattr_setflags(&attributes_, flags), "posix_spawnattr_setflags");
  }
  pid_t Spawn(const std::vector<std::string>& arguments) {
    // The pointers borrow the strings in arguments, which outlive the call; the list must end in a
    // null pointer.
    std::vector<char*> argv;
    for (const std::string& argument : arguments) {
      argv.push_back(const_cast<char*>(argument.c_str()));
    }
    argv.push_back(nullptr);
    pid_t child = 0;
    // The opens and the exec happen in the child; glibc reports their error here.
    Check(posix_spawn(&child, program_.c_str(), &files_, &attributes_, argv.data(), environ),
          "its streams or the program");
    return child;
  }

 private:
  // These functions return the error number and do not report through errno, so it is passed
  // along.
  void Check(int error, const char* step) const {
    if (error != 0) {
      Fail(step, error);
    }
  }
  [[noreturn]] void Fail(const char* step, int error) const {
    throw std::runtime_error("cannot start " + program_.string() + ": " + step + ": " +
                             std::strerror(error));
  }

  std::filesystem::path program_;
  posix_spawn_file_actions_t files_;
  posix_spawnattr_t attributes_;
};

}  // namespace

pid_t StartChild(const ChildCommand& command) {
  SpawnSetup setup(command.program);
  constexpr int writing = O_WRONLY | O_CREAT | O_TRUNC;
  setup.Open(STDIN_FILENO, "/dev/null", O_RDONLY, "standard input");
  setup.Open(STDOUT_FILENO, command.output, writing, "standard output");
  if (command.errors.empty()) {
    // Must follow the opening of standard output, which it duplicates. Both streams then share one
    // file offset, so neither overwrites the other.
    setup.Share(STDOUT_FILENO, STDERR_FILENO, "standard error");
  } else {
    setup.Open(STDERR_FILENO, command.errors, writing, "standard error");
  }
  // Queued after the streams, so a value of 0 to 2 would name the child's new stream, not the
  // caller's.
  if (command.descriptor3 >= 0) {
    setup.Share(command.descriptor3, 3, "descriptor 3");
  }
  setup.Attributes(command);
  return setup.Spawn(command.arguments);
}

int AwaitChild(pid_t child) {
  int status = 0;
  // A signal handled by the caller can interrupt the wait, which then starts again.
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      throw std::runtime_error("cannot wait for process " + std::to_string(child) + ": " +
                               std::strerror(errno));
    }
  }
  return status;
}

std::string DescribeEnding(int waitStatus) {
  // The exit code has meaning only for a child that was not killed. On Linux, status 9 reads as
  // signal 9 and status 768 (3 * 256) as exit status 3.
  if (WIFSIGNALED(waitStatus)) {
    return "killed by signal " + std::to_string(WTERMSIG(waitStatus)) + " (" +
           strsignal(WTERMSIG(waitStatus)) + ")";
  }
  return "exit status " + std::to_string(WEXITSTATUS(waitStatus));
}

}  // namespace sim
