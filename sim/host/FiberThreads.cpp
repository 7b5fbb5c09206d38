// The substitute host's script threads on Boost.Context fibers: each thread
// body runs on a fiber of its own and Wait switches back to the host.
#include <algorithm>
#include <boost/context/fiber.hpp>
#include <boost/context/fixedsize_stack.hpp>
#include <stdexcept>

#include "host/ScriptHook.h"
#include "sim/host/Host.h"

namespace sim {

namespace ctx = boost::context;

struct Host::Thread {
  std::string name;
  bool alive = true;
  bool started = false;
  bool returned = false;
  ctx::fiber body;    // the suspended thread body
  ctx::fiber caller;  // the host, while the body runs
};

namespace {

constexpr std::size_t threadStackBytes = 1 << 20;
// How many ticks a thread told to end may take to leave its body.
constexpr int ticksToReturn = 1000;

// The host's scheduler calls the protected RunTick through the base class.
struct ThreadAccess : ScriptThread {
  static void Tick(ScriptThread* thread) { (thread->*(&ThreadAccess::RunTick))(); }
};

// Boost.Context 1.74 enters an i386 fiber with its stack 8 bytes off the 16-byte
// alignment the SysV ABI promises, and code built for SSE then faults on its
// aligned spills: the body starts on a realigned frame.
__attribute__((noinline, force_align_arg_pointer)) void RunAligned(
    const std::function<void()>& body) {
  body();
}

}  // namespace

Host::Host() = default;
Host::~Host() = default;

void Host::RunFrame() {
  std::vector<ScriptThread*> threads = registered_;
  for (ScriptThread* thread : threads) {
    if (!Find(thread).returned) {
      ThreadAccess::Tick(thread);
    }
  }
  ++frame_;
}

void Host::EndThreads() {
  for (auto& [object, thread] : threads_) {
    thread->alive = false;
  }
}

bool Host::AllThreadsReturned() const {
  return std::all_of(registered_.begin(), registered_.end(),
                     [this](ScriptThread* thread) { return Find(thread).returned; });
}

Host::Thread& Host::Find(ScriptThread* thread) const {
  auto found = threads_.find(thread);
  if (found == threads_.end()) {
    throw std::logic_error("not a script thread of this host");
  }
  return *found->second;
}

void Host::OnConstructed(ScriptThread* thread) {
  threads_[thread] = std::make_unique<Thread>();
  ++lifecycle_.constructed;
}

void Host::OnDestroyed(ScriptThread* thread) {
  Thread& record = Find(thread);
  // A body still suspended is run to its end rather than abandoned on its stack.
  record.alive = false;
  for (int tick = 0; record.started && !record.returned && tick < ticksToReturn; ++tick) {
    record.body = std::move(record.body).resume();
  }
  std::erase(registered_, thread);
  threads_.erase(thread);
  ++lifecycle_.destroyed;
}

void Host::OnNamed(ScriptThread* thread, const char* name) {
  Find(thread).name = name;
  lifecycle_.names.emplace_back(name);
}

void Host::OnRegistered(ScriptThread* thread) {
  Find(thread);
  if (std::find(registered_.begin(), registered_.end(), thread) == registered_.end()) {
    registered_.push_back(thread);
  }
  ++lifecycle_.registered;
}

void Host::OnWait(ScriptThread* thread, std::uint32_t milliseconds) {
  Thread& record = Find(thread);
  Record(WaitEvent{frame_, milliseconds});
  if (record.caller) {
    record.caller = std::move(record.caller).resume();
  }
}

bool Host::IsAlive(ScriptThread* thread) const {
  return Find(thread).alive;
}

void Host::Resume(ScriptThread* thread, const std::function<void()>& body) {
  Thread& record = Find(thread);
  if (record.returned) {
    return;
  }
  if (!record.started) {
    record.started = true;
    record.body = ctx::fiber(std::allocator_arg, ctx::fixedsize_stack(threadStackBytes),
                             [&record, body](ctx::fiber&& caller) {
                               record.caller = std::move(caller);
                               RunAligned(body);
                               record.returned = true;
                               return std::move(record.caller);
                             });
  }
  record.body = std::move(record.body).resume();
}

}  // namespace sim
