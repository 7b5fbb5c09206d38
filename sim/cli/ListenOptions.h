// --port and --host of a command that serves a page, alike for view and play.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

namespace sim {

// `network` says what anything but loopback gives the network.
void AddListenOptions(CLI::App& command, std::string& host, int& port, const std::string& network);

}  // namespace sim
