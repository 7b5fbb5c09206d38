// What the commands that serve a page (view, play) share: --port and --host,
// the stop signals blocked before any thread starts, and a bind failure's line.
#pragma once

#include <signal.h>

#include <CLI/CLI.hpp>
#include <exception>
#include <initializer_list>
#include <string>

namespace sim {

// `network` says what anything but loopback gives the network.
void AddListenOptions(CLI::App& command, std::string& host, int& port, const std::string& network);

// Blocks `signals` in the calling thread, so that every thread it starts later
// inherits the mask, and returns them for sigwait.
sigset_t BlockStopSignals(std::initializer_list<int> signals);

// A failure to bind to `port`, with a hint where a fixed port was asked for.
std::string CannotListen(const std::exception& error, int port);

}  // namespace sim
