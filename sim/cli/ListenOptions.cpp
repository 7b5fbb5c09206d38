#include "sim/cli/ListenOptions.h"

namespace sim {

void AddListenOptions(CLI::App& command, std::string& host, int& port, const std::string& network) {
  command.add_option("--port", port, "port to listen on; 0 picks a free one")
      ->type_name("N")
      ->capture_default_str()
      ->check(CLI::Range(0, 65535));
  command.add_option("--host", host, "address to listen on; anything but loopback " + network)
      ->type_name("ADDRESS")
      ->capture_default_str();
}

}  // namespace sim
