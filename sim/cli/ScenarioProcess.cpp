#include "sim/cli/ScenarioProcess.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <vector>

extern char** environ;

namespace sim {

namespace {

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
    return "the run was killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
           strsignal(WTERMSIG(status)) + ")";
  }
  std::string line = ErrorLine(errors);
  if (!line.empty()) {
    return line;
  }
  return "the run ended with exit status " + std::to_string(WEXITSTATUS(status));
}

}  // namespace

ProcessOutcome RunScenarioProcess(const std::filesystem::path& scenario,
                                  const std::filesystem::path& outDir, const std::string& plugin) {
  std::filesystem::path errors = outDir;
  errors += ".stderr";
  std::vector<std::string> arguments = {"halvenor-sim", "run",           scenario.string(),
                                        "--out",        outDir.string(), "--no-pictures",
                                        "--compress"};
  if (!plugin.empty()) {
    arguments.insert(arguments.end(), {"--plugin", plugin});
  }
  std::vector<char*> argv;
  for (std::string& argument : arguments) {
    argv.push_back(argument.data());
  }
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errors.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0644);
  static const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
  pid_t child = 0;
  int spawned = posix_spawn(&child, self.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    return {false, "cannot start " + self.string() + ": " + std::strerror(spawned)};
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) {
      return {false, std::string("cannot wait for the run: ") + std::strerror(errno)};
    }
  }
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
    return {true, ""};
  }
  return {false, HowItEnded(status, errors)};
}

}  // namespace sim
