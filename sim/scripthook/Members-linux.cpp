// The members of ScriptHook.dll, as the substitute host provides them.
#include "host/ScriptHook.h"

#include "sim/scripthook/Host.h"

using sim::Host;

// The object's address is the key the host keeps the thread under, from here until the destructor.
ScriptThread::ScriptThread() {
  Host::Instance().OnConstructed(this);
}
ScriptThread::~ScriptThread() {
  Host::Instance().OnDestroyed(this);
}

void ScriptThread::RunTick() {
  // The lambda is the whole body; Resume returns at its next Wait or its end, so one tick runs one
  // stretch of the loop.
  Host::Instance().Resume(this, [](ScriptThread* thread) { thread->RunOverlayLoop(); });
}
void ScriptThread::OnStart() {}
void ScriptThread::OnKill() {}

void ScriptThread::SetName(char* name) {
  Host::Instance().OnNamed(this, name);
}
bool ScriptThread::IsThreadAlive() {
  return Host::Instance().IsAlive(this);
}
void ScriptThread::Wait(unsigned int milliseconds) {
  Host::Instance().OnWait(this, milliseconds);
}

void ScriptHookManager::RegisterThread(ScriptThread* thread) {
  Host::Instance().OnRegistered(thread);
}

void NativeInvoke::SpeedyInvoke(NativeContext* context, unsigned int hash) {
  // Invoke writes a native's result into slot 0 of this same context, where the caller reads it.
  Host::Instance().Invoke(*context, hash);
}

extern "C" short GetKeyState(int virtualKey) {
  // Answers from keyAnswer or the host's key states, not from a real keyboard.
  return Host::Instance().KeyState(virtualKey);
}
