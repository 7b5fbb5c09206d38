// The substitute host's script threads when their fibers live in the stand-in
// ScriptHook.dll: the host ticks a thread as the game's host does, through the
// object's first virtual slot, and hears of its life through the C table.
#include <windows.h>

#include <algorithm>
#include <array>
#include <stdexcept>

#include "sim/host/Host.h"

namespace sim {

struct Host::Thread {
  std::string name;
  bool alive = true;
  bool returned = false;
  bool answeredDead = false;  // IsThreadAlive has answered false
};

namespace {

constexpr int runTickSlot = 0;
constexpr BYTE keyDownBit = 0x80;

using ThreadMember = void(__attribute__((thiscall)) *)(void*);

void CallSlot(ScriptThread* thread, int slot) {
  (*reinterpret_cast<ThreadMember* const*>(thread))[slot](thread);
}

}  // namespace

Host::Host() = default;
Host::~Host() = default;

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
  std::vector<ScriptThread*> threads = registered_;
  for (ScriptThread* thread : threads) {
    if (!Find(thread).returned) {
      CallSlot(thread, runTickSlot);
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
  Find(thread).alive = false;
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
  Find(thread);
  Record(WaitEvent{frame_, milliseconds});
}

void Host::OnReturned(ScriptThread* thread) {
  Find(thread).returned = true;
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

}  // namespace sim
