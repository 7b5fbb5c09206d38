// The substitute host's script threads on Boost.Context fibers: each thread
// body runs on a fiber of its own and Wait switches back to the host.
#include <boost/context/fiber.hpp>

#include "host/ScriptHook.h"
#include "sim/scripthook/FiberSwitchNotes.h"
#include "sim/scripthook/HostThread.h"
#include "sim/scripthook/StackPool-linux.h"

namespace sim {

namespace ctx = boost::context;

struct ThreadFiber {
  ctx::fiber body;    // the suspended thread body
  ctx::fiber caller;  // the host, while the body runs
  FiberSwitchNotes notes;
};

void ThreadFiberDeleter::operator()(ThreadFiber* fiber) const {
  delete fiber;
}

namespace {

// How many ticks a thread told to end may take to leave its body.
constexpr int ticksToReturn = 1000;

// The fiber's stack, from the pool, its bounds noted for the sanitizer.
struct PatternedStack {
  FiberSwitchNotes* notes;

  ctx::stack_context allocate() {
    ctx::stack_context stack = StackPool::Instance().Take();
    notes->SetBodyStack(static_cast<char*>(stack.sp) - stack.size, stack.size);
    return stack;
  }
  void deallocate(ctx::stack_context& stack) noexcept { StackPool::Instance().Give(stack); }
};

// The host's scheduler calls the protected RunTick through the base class.
struct ThreadAccess : ScriptThread {
  static void Tick(ScriptThread* thread) { (thread->*(&ThreadAccess::RunTick))(); }
};

// Boost.Context 1.74 enters an i386 fiber with its stack 8 bytes off the 16-byte
// alignment the SysV ABI promises, and code built for SSE then faults on its
// aligned spills: the body starts on a realigned frame.
__attribute__((noinline, force_align_arg_pointer)) void RunAligned(void (*body)(ScriptThread*),
                                                                   ScriptThread* thread) {
  body(thread);
}

}  // namespace

// The threads registered when the frame begins, in order, read by place: a
// thread destroyed in a tick shortens the list, and the frame stops within it.
void Host::RunFrame() {
  for (std::size_t at = 0, count = registered_.size(); at < count && at < registered_.size();
       ++at) {
    ScriptThread* thread = registered_[at];
    if (!Find(thread).returned) {
      ThreadAccess::Tick(thread);
    }
  }
  ++frame_;
}

void Host::OnDestroyed(ScriptThread* thread) {
  Thread& record = Find(thread);
  // A body still suspended is run to its end rather than abandoned on its stack.
  record.alive = false;
  for (int tick = 0; record.started && !record.returned && tick < ticksToReturn; ++tick) {
    SwitchToBody(record);
  }
  Forget(thread);
}

void Host::OnWait(ScriptThread* thread, std::uint32_t milliseconds) {
  Thread& record = Find(thread);
  Record(WaitEvent{frame_, milliseconds});
  if (record.fiber && record.fiber->caller) {
    ThreadFiber& fiber = *record.fiber;
    fiber.notes.BodyYielding();
    fiber.caller = std::move(fiber.caller).resume();
    fiber.notes.BodyResumed();
  }
}

void Host::Resume(ScriptThread* thread, void (*body)(ScriptThread*)) {
  Thread& record = Find(thread);
  if (record.returned) {
    return;
  }
  if (!record.started) {
    record.started = true;
    record.fiber.reset(new ThreadFiber);
    ThreadFiber& fiber = *record.fiber;
    fiber.body = ctx::fiber(std::allocator_arg, PatternedStack{.notes = &fiber.notes},
                            [&record, &fiber, body, thread](ctx::fiber&& caller) {
                              fiber.notes.BodyStarted();
                              fiber.caller = std::move(caller);
                              RunAligned(body, thread);
                              record.returned = true;
                              fiber.notes.BodyEnding();
                              return std::move(fiber.caller);
                            });
  }
  SwitchToBody(record);
}

void Host::SwitchToBody(Thread& record) {
  ThreadFiber& fiber = *record.fiber;
  fiber.notes.HostLeaving();
  fiber.body = std::move(fiber.body).resume();
  fiber.notes.HostBack();
}

}  // namespace sim
