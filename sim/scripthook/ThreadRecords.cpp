// The host's book of its script threads, whoever runs their bodies.
#include <algorithm>
#include <stdexcept>

#include "sim/scripthook/HostThread.h"

namespace sim {

namespace {

// A body told to end leaves at its next IsThreadAlive test; a switch start
// waiting inside its pass needs one frame more.
constexpr int framesToFinish = 16;

}  // namespace

Host::Host() = default;
Host::~Host() = default;

void Host::EndThreads() {
  for (auto& [object, thread] : threads_) {
    thread->alive = false;
  }
}

bool Host::AllThreadsReturned() const {
  return std::all_of(registered_.begin(), registered_.end(),
                     [this](ScriptThread* thread) { return Find(thread).returned; });
}

void Host::FinishThreads() {
  EndThreads();
  for (int frame = 0; frame < framesToFinish && !AllThreadsReturned(); ++frame) {
    RunFrame();
  }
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

void Host::Forget(ScriptThread* thread) {
  threadsAnsweredDead_ -= Find(thread).answeredDead ? 1 : 0;
  std::erase(registered_, thread);
  threads_.erase(thread);
  ++lifecycle_.destroyed;
}

bool Host::IsAlive(ScriptThread* thread) {
  Thread& record = Find(thread);
  if (!record.alive && !record.answeredDead) {
    record.answeredDead = true;
    ++threadsAnsweredDead_;
  }
  return record.alive;
}

}  // namespace sim
