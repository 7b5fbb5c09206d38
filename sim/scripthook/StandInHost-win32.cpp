#include "sim/scripthook/StandInHost-win32.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "natives/NativeContext.h"
#include "sim/scripthook/Host.h"

namespace sim {

namespace {

constexpr int hostFailed = 3;

[[noreturn]] void Fail(const char* what) {
  // _Exit runs no destructors or atexit handlers and need not flush streams, so the message is
  // flushed by hand.
  std::fprintf(stderr, "halvenor-wine-run: %s\n", what);
  std::fflush(stderr);
  std::_Exit(hostFailed);
}

template <typename Entry>
auto Guarded(Entry entry) {
  try {
    // The entry's result passes through, which isAlive needs; the catch branch returns nothing
    // because Fail never comes back.
    return entry(Host::Instance());
  } catch (const std::exception& error) {
    Fail(error.what());
  }
}

ScriptThread* Thread(void* thread) {
  return static_cast<ScriptThread*>(thread);
}

// The outer lambdas capture nothing, as conversion to a function pointer requires.
const HostTable table{
    .constructed =
        [](void* thread) { Guarded([&](Host& host) { host.OnConstructed(Thread(thread)); }); },
    .destroyed =
        [](void* thread) { Guarded([&](Host& host) { host.OnDestroyed(Thread(thread)); }); },
    .named =
        [](void* thread, const char* name) {
          Guarded([&](Host& host) { host.OnNamed(Thread(thread), name); });
        },
    .registered =
        [](void* thread) { Guarded([&](Host& host) { host.OnRegistered(Thread(thread)); }); },
    .isAlive =
        [](void* thread) {
          return Guarded([&](Host& host) { return host.IsAlive(Thread(thread)) ? 1 : 0; });
        },
    .waited =
        [](void* thread, unsigned int milliseconds) {
          Guarded([&](Host& host) { host.OnWait(Thread(thread), milliseconds); });
        },
    .fault = [](void*, const char* what) { Fail(what); },
    .returned = [](void* thread) { Guarded([&](Host& host) { host.OnReturned(Thread(thread)); }); },
    .invoke =
        [](void* context, unsigned int hash) {
          Guarded([&](Host& host) { host.Invoke(*static_cast<NativeContext*>(context), hash); });
        },
};

}  // namespace

const HostTable& StandInHostTable() {
  return table;
}

}  // namespace sim
