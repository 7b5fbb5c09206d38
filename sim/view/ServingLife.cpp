#include "sim/view/ServingLife.h"

#include <chrono>
#include <thread>

namespace sim::view {

// Each side writes its own flag before it reads the other's, so at least one
// of them sees the other: Serve does not begin, or Stop waits until it has.
void ServingLife::Serve(ConnectionServer& server) {
  started_ = true;
  if (!stopAsked_) {
    server.listen_after_bind();
  }
  done_ = true;
}

void ServingLife::Stop(ConnectionServer& server) {
  stopAsked_ = true;
  if (!started_) {
    return;
  }
  while (!server.is_running() && !done_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (!done_) {
    server.Stop();
  }
}

}  // namespace sim::view
