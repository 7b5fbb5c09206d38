// The Wait(0) round trip alone: the host resumes the thread body, which hands
// control straight back. Through the substitute host's own frame, tick and
// Wait; on a bare Boost.Context fiber with the stack the host gives its
// threads; and on ucontext, the plain alternative.
#include <benchmark/benchmark.h>
#include <ucontext.h>

#include <boost/context/fiber.hpp>
#include <boost/context/fixedsize_stack.hpp>
#include <vector>

#include "bench/WaitingThread.h"

namespace {

void HostWaitRoundTrip(benchmark::State& state) {
  WaitingThread thread;
  for (auto _ : state) {
    thread.RoundTrip();
  }
}

namespace ctx = boost::context;

constexpr std::size_t threadStackBytes = 1 << 20;

void FiberRoundTrip(benchmark::State& state) {
  bool running = true;
  ctx::fiber body(std::allocator_arg, ctx::fixedsize_stack(threadStackBytes),
                  [&running](ctx::fiber&& host) {
                    while (running) {
                      host = std::move(host).resume();
                    }
                    return std::move(host);
                  });
  for (auto _ : state) {
    body = std::move(body).resume();
  }
  running = false;
  body = std::move(body).resume();
}

// makecontext takes a plain function, so the two contexts live here.
struct UcontextPair {
  ucontext_t host;
  ucontext_t body;
  bool running = true;
};
UcontextPair pair;

void UcontextBody() {
  while (pair.running) {
    swapcontext(&pair.body, &pair.host);
  }
}

void UcontextRoundTrip(benchmark::State& state) {
  std::vector<char> stack(threadStackBytes);
  pair.running = true;
  getcontext(&pair.body);
  pair.body.uc_stack.ss_sp = stack.data();
  pair.body.uc_stack.ss_size = stack.size();
  pair.body.uc_link = &pair.host;
  makecontext(&pair.body, UcontextBody, 0);
  for (auto _ : state) {
    swapcontext(&pair.host, &pair.body);
  }
  pair.running = false;
  swapcontext(&pair.host, &pair.body);
}

BENCHMARK(HostWaitRoundTrip)->Name("wait/host");
BENCHMARK(FiberRoundTrip)->Name("wait/fiber");
BENCHMARK(UcontextRoundTrip)->Name("wait/ucontext");

}  // namespace
