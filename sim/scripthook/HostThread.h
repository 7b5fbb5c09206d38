// What the substitute host keeps of each script thread. The scheduling half
// that runs the thread bodies defines the fiber record and how it goes.
#pragma once

#include <memory>
#include <string>

#include "sim/scripthook/Host.h"

namespace sim {

struct ThreadFiber;
struct ThreadFiberDeleter {
  void operator()(ThreadFiber* fiber) const;
};

struct Host::Thread {
  std::string name;
  bool alive = true;
  bool started = false;
  bool returned = false;
  bool answeredDead = false;  // IsThreadAlive has answered false
  std::unique_ptr<ThreadFiber, ThreadFiberDeleter>
      fiber;  // once the body has started, if the host keeps one
};

}  // namespace sim
