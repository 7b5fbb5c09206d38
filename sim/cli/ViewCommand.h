// halvenor-sim view: the viewer's subcommand, on the platforms that have the
// viewer (Linux); elsewhere the command line offers no such subcommand.
#pragma once

#include <CLI/CLI.hpp>
#include <cstdint>
#include <string>

namespace sim {

class ViewCommand {
 public:
  explicit ViewCommand(CLI::App& app);
  bool Chosen() const { return command_ != nullptr && command_->parsed(); }
  // Serves until SIGINT or SIGTERM; the exit status (0, or 2 with one line on
  // standard error).
  int Run() const;

 private:
  CLI::App* command_ = nullptr;
  std::string run_;
  std::string otherRun_;
  std::string host_ = "127.0.0.1";
  int port_ = 8420;
};

}  // namespace sim
