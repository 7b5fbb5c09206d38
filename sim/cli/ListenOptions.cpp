/*
 * Adds the listening options, blocks the stop signals and words a failed bind.
 */
#include "sim/cli/ListenOptions.h"

#include <pthread.h>

namespace sim {

void AddListenOptions(CLI::App& command, std::string& host, int& port, const std::string& network) {
  // Help shows the values that `port` and `host` hold now, so their defaults must be set before
  // this call.
  command.add_option("--port", port, "port to listen on; 0 picks a free one")
      ->type_name("N")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  command.add_option("--host", host, "address to listen on; anything but loopback " + network)
      ->type_name("ADDRESS")
      ->capture_default_str();
}

sigset_t BlockStopSignals(std::initializer_list<int> signals) {
  sigset_t set;
  sigemptyset(&set);
  for (int signal : signals) {
    sigaddset(&set, signal);
  }
  // A blocked signal stays pending until sigwait takes it, instead of ending the process.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
  return set;
}

std::string CannotListen(const std::exception& error, int port) {
  return std::string(error.what()) + (port != 0 ? " (--port 0 picks a free one)" : "");
}

}  // namespace sim
