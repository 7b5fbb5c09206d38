// The substitute host's script threads on Boost.Context fibers: each thread
// body runs on a fiber of its own and Wait switches back to the host.
#include <algorithm>
#include <boost/context/fiber.hpp>
#include <boost/context/fixedsize_stack.hpp>
#include <cstring>
#include <stdexcept>

#include "host/ScriptHook.h"
#include "sim/host/FiberSwitchNotes.h"
#include "sim/host/Host.h"

namespace sim {

namespace ctx = boost::context;

struct Host::Thread {
  std::string name;
  bool alive = true;
  bool started = false;
  bool returned = false;
  bool answeredDead = false;  // IsThreadAlive has answered false
  ctx::fiber body;            // the suspended thread body
  ctx::fiber caller;          // the host, while the body runs
  FiberSwitchNotes notes;
};

namespace {

constexpr std::size_t threadStackBytes = 1 << 20;
// How many ticks a thread told to end may take to leave its body.
constexpr int ticksToReturn = 1000;

// A byte no plug-in writes on purpose: a new thread's stack is filled with it,
// so that a local read before it is written shows up in the calls it makes
// instead of reading as a lucky zero.
constexpr unsigned char unwrittenStackByte = 0xcd;

// The fiber's stack, filled with the pattern, its bounds noted for the sanitizer.
struct PatternedStack {
  ctx::fixedsize_stack stack{threadStackBytes};
  FiberSwitchNotes* notes;

  ctx::stack_context allocate() {
    ctx::stack_context context = stack.allocate();
    char* bottom = static_cast<char*>(context.sp) - context.size;
    std::memset(bottom, unwrittenStackByte, context.size);
    notes->SetBodyStack(bottom, context.size);
    return context;
  }
  void deallocate(ctx::stack_context& context) noexcept { stack.deallocate(context); }
};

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
    SwitchToBody(record);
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
    record.notes.BodyYielding();
    record.caller = std::move(record.caller).resume();
    record.notes.BodyResumed();
  }
}

bool Host::IsAlive(ScriptThread* thread) {
  Thread& record = Find(thread);
  record.answeredDead = record.answeredDead || !record.alive;
  return record.alive;
}

bool Host::AnsweredDead() const {
  return std::any_of(threads_.begin(), threads_.end(),
                     [](const auto& entry) { return entry.second->answeredDead; });
}

void Host::Resume(ScriptThread* thread, const std::function<void()>& body) {
  Thread& record = Find(thread);
  if (record.returned) {
    return;
  }
  if (!record.started) {
    record.started = true;
    record.body = ctx::fiber(std::allocator_arg, PatternedStack{.notes = &record.notes},
                             [&record, body](ctx::fiber&& caller) {
                               record.notes.BodyStarted();
                               record.caller = std::move(caller);
                               RunAligned(body);
                               record.returned = true;
                               record.notes.BodyEnding();
                               return std::move(record.caller);
                             });
  }
  SwitchToBody(record);
}

void Host::SwitchToBody(Thread& record) {
  record.notes.HostLeaving();
  record.body = std::move(record.body).resume();
  record.notes.HostBack();
}

}  // namespace sim
