// The stacks of the thread bodies' fibers, filled with a byte no plug-in
// writes on purpose, so that a local read before it is written shows up in the
// calls it makes instead of reading as a lucky zero. A finished body's stack is
// kept for the next body and refilled only as deep as the last one wrote: a
// host that starts a thread for every run, as the fuzzer's does thousands of
// times a second, fills a whole stack once. Below each stack lies a page no
// access is allowed to, so that a body that overruns its stack faults there
// instead of writing over whatever memory lies below.
#pragma once

#include <boost/context/stack_context.hpp>
#include <cstddef>
#include <vector>

namespace sim {

inline constexpr std::size_t threadStackBytes = 1 << 20;
inline constexpr unsigned char unwrittenStackByte = 0xcd;

class StackPool {
 public:
  // Never destroyed: a thread's body may end in a static destructor at exit.
  static StackPool& Instance();

  // A stack of threadStackBytes, every byte the pattern.
  boost::context::stack_context Take();
  void Give(boost::context::stack_context stack);

  // Whether address is in the page below one of the stacks. Safe in a signal
  // handler: the pages are noted in a list that only grows.
  static bool IsGuardPage(const void* address);

 private:
  StackPool() = default;

  // By their lowest byte.
  std::vector<char*> free_;
};

}  // namespace sim
