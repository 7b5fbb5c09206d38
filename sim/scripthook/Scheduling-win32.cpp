// The substitute host's scheduling half when the thread bodies' fibers live in
// the stand-in ScriptHook.dll: the host ticks a thread as the game's host does,
// through the object's first virtual slot, and hears of its body returning
// through the C table.
#include <windows.h>

#include <array>
#include <stdexcept>

#include "sim/scripthook/HostThread.h"

namespace sim {

// The stand-in keeps the fibers; the host makes no record of them.
struct ThreadFiber {};
void ThreadFiberDeleter::operator()(ThreadFiber* fiber) const {
  delete fiber;
}

namespace {

constexpr int runTickSlot = 0;
constexpr BYTE keyDownBit = 0x80;

using ThreadMember = void(__attribute__((thiscall)) *)(void*);

void CallSlot(ScriptThread* thread, int slot) {
  (*reinterpret_cast<ThreadMember* const*>(thread))[slot](thread);
}

}  // namespace

void Host::RunFrame() {
  // The plug-in reads the keys through user32's GetKeyState, which answers
  // from the thread's keyboard state.
  std::array<BYTE, 256> keyboard{};
  for (std::size_t code = 0; code < keyboard.size(); ++code) {
    keyboard[code] = keyStates_[code] < 0 ? keyDownBit : 0;
  }
  if (!SetKeyboardState(keyboard.data())) {
    throw std::runtime_error("SetKeyboardState failed");
  }
  for (std::size_t at = 0, count = registered_.size(); at < count && at < registered_.size();
       ++at) {
    ScriptThread* thread = registered_[at];
    if (!Find(thread).returned) {
      CallSlot(thread, runTickSlot);
    }
  }
  ++frame_;
}

void Host::OnDestroyed(ScriptThread* thread) {
  Forget(thread);
}

void Host::OnWait(ScriptThread* thread, std::uint32_t milliseconds) {
  Find(thread);
  Record(WaitEvent{frame_, milliseconds});
}

void Host::OnReturned(ScriptThread* thread) {
  Find(thread).returned = true;
}

}  // namespace sim
