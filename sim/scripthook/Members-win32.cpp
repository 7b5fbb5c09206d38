// A thin ScriptHook.dll in the host's Microsoft ABI: it runs each registered
// thread's body on a Win32 fiber and forwards everything else to the runner.
#include "host/ScriptHook.h"

#include "sim/scripthook/HostTable-win32.h"

extern "C" {
__declspec(dllimport) void* __stdcall ConvertThreadToFiber(void* parameter);
__declspec(dllimport) void* __stdcall CreateFiber(unsigned long stackBytes,
                                                  void(__stdcall* start)(void*), void* parameter);
__declspec(dllimport) void __stdcall SwitchToFiber(void* fiber);
__declspec(dllimport) void __stdcall DeleteFiber(void* fiber);
}

namespace {

constexpr unsigned long bodyStackBytes = 256 * 1024;
constexpr int maxThreads = 8;
// How many switches a thread told to end may take to leave its body.
constexpr int switchesToReturn = 1000;
// The host reaches the thread body as the object's second virtual slot.
constexpr int bodySlot = 1;

struct ThreadFiber {
  ScriptThread* thread;
  void* fiber;
  bool returned;
};

const HostTable* host = nullptr;
void* hostFiber = nullptr;
ThreadFiber threads[maxThreads];
ThreadFiber* running = nullptr;  // the body on its fiber right now, if any

ThreadFiber* Find(ScriptThread* thread) {
  for (ThreadFiber& entry : threads) {
    if (entry.thread == thread) {
      return &entry;
    }
  }
  return nullptr;
}

using ThreadMember = void(__thiscall*)(ScriptThread*);

void __stdcall RunBody(void* parameter) {
  ThreadFiber* entry = static_cast<ThreadFiber*>(parameter);
  (*reinterpret_cast<ThreadMember* const*>(entry->thread))[bodySlot](entry->thread);
  entry->returned = true;
  host->returned(entry->thread);
  SwitchToFiber(hostFiber);  // a fiber's start routine must not return
}

void SwitchInto(ThreadFiber* entry) {
  if (hostFiber == nullptr) {
    hostFiber = ConvertThreadToFiber(nullptr);
  }
  running = entry;
  SwitchToFiber(entry->fiber);
  running = nullptr;
}

}  // namespace

extern "C" void ConnectHost(const HostTable* table) {
  host = table;
}

ScriptThread::ScriptThread() {
  ThreadFiber* entry = Find(nullptr);
  if (entry == nullptr) {
    host->fault(this, "more script threads than the stand-in host holds");
    return;
  }
  *entry = {this, nullptr, false};
  host->constructed(this);
}

ScriptThread::~ScriptThread() {
  // A body still suspended is run to its end rather than abandoned on its stack.
  if (ThreadFiber* entry = Find(this)) {
    for (int i = 0; entry->fiber != nullptr && !entry->returned && i < switchesToReturn; ++i) {
      SwitchInto(entry);
    }
    if (entry->fiber != nullptr) {
      DeleteFiber(entry->fiber);
    }
    *entry = {nullptr, nullptr, false};
  }
  host->destroyed(this);
}

void ScriptThread::RunTick() {
  if (running != nullptr) {
    host->fault(this, "RunTick called from inside a thread body");
    return;
  }
  ThreadFiber* entry = Find(this);
  if (entry == nullptr || entry->returned) {
    return;
  }
  if (entry->fiber == nullptr) {
    entry->fiber = CreateFiber(bodyStackBytes, RunBody, entry);
    if (entry->fiber == nullptr) {
      host->fault(this, "CreateFiber failed for the thread's body");
      return;
    }
  }
  SwitchInto(entry);
}

void ScriptThread::OnStart() {}
void ScriptThread::OnKill() {}

void ScriptThread::SetName(char* name) {
  host->named(this, name);
}
bool ScriptThread::IsThreadAlive() {
  return host->isAlive(this) != 0;
}

void ScriptThread::Wait(unsigned int milliseconds) {
  if (running == nullptr || running->thread != this) {
    host->fault(this, "Wait called outside the thread's body on its fiber");
    return;
  }
  host->waited(this, milliseconds);
  SwitchToFiber(hostFiber);
}

void ScriptHookManager::RegisterThread(ScriptThread* thread) {
  host->registered(thread);
}

void NativeInvoke::SpeedyInvoke(NativeContext* context, unsigned int hash) {
  host->invoke(context, hash);
}
