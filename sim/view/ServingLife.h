// Serving and stopping a bound server, safe in either order from any thread.
// The library's stop() does nothing until listening has begun, so a stop
// asked for just before would be lost and the server would listen for ever.
#pragma once

#include <atomic>

#include "sim/view/ConnectionServer.h"

namespace sim::view {

class ServingLife {
 public:
  // Answers requests until Stop; returns at once if Stop came first.
  void Serve(ConnectionServer& server);
  void Stop(ConnectionServer& server);

 private:
  std::atomic<bool> started_{false};
  std::atomic<bool> stopAsked_{false};
  std::atomic<bool> done_{false};
};

}  // namespace sim::view
