// The substitute host's process-wide state: the registered script threads and
// their fibers, the native handlers, the key states and the record of the run.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "sim/scripthook/Events.h"
#include "sim/scripthook/NativeCall.h"

class ScriptThread;

namespace sim {

using NativeHandler = std::function<void(NativeCall&)>;

// Counts of what the host saw of its script threads' lives.
struct ThreadLifecycle {
  int constructed = 0;
  int destroyed = 0;
  int registered = 0;
  std::vector<std::string> names;
};

class Host {
 public:
  // Inline, so that each entry of the host reaches it without a call.
  static Host& Instance() {
    static Host host;
    return host;
  }
  // Both beside the scheduler, where Thread is complete.
  Host();
  ~Host();

  // Forgets handlers, keys, events, threads' counts and the frame number.
  void Reset();

  // The handler answers every call of the native; natives without one are only recorded.
  void Handle(std::uint32_t hash, NativeHandler handler);
  void Handle(std::string_view name, NativeHandler handler);

  void SetKeyState(int code, std::int16_t state) { keyStates_.at(code) = state; }
  void SetKeyDown(int code, bool down) { SetKeyState(code, down ? std::int16_t{-32768} : 0); }

  // The book of threads is in ThreadRecords.cpp. The scheduling half (RunFrame,
  // OnDestroyed, OnWait, Resume) is Scheduling-linux.cpp on Boost.Context fibers
  // and Scheduling-win32.cpp where the stand-in DLL owns the fibers.

  // One game frame: every registered thread still running is ticked once.
  void RunFrame();
  // From now on IsThreadAlive answers false.
  void EndThreads();
  bool AllThreadsReturned() const;
  // Ends the threads and runs frames, a bounded number, until their bodies have returned.
  void FinishThreads();
  std::uint64_t Frame() const { return frame_; }

  // Keeps a copy of an event of the run, or hands it to onEvent when that is set.
  void Record(const Event& event) {
    if (recording) {
      Keep(event);
    }
  }

  bool recording = true;
  std::vector<Event> events;
  // Called with each event instead of storing it, when set (and recording is
  // on). A native call's event is the host's own, reused by the next call.
  std::function<void(const Event&)> onEvent;
  // Answers GetKeyState in place of the key states, when set: a replay
  // answers from its recording.
  std::function<std::int16_t(int code)> keyAnswer;

  const ThreadLifecycle& Lifecycle() const { return lifecycle_; }

  // Entry points behind the ScriptHook.dll members.
  void Invoke(NativeContext& context, std::uint32_t hash);
  std::int16_t KeyState(int code);
  void OnConstructed(ScriptThread* thread);
  void OnDestroyed(ScriptThread* thread);
  void OnNamed(ScriptThread* thread, const char* name);
  void OnRegistered(ScriptThread* thread);
  void OnWait(ScriptThread* thread, std::uint32_t milliseconds);
  bool IsAlive(ScriptThread* thread);
  // Whether IsThreadAlive has answered false to a thread: natives called after
  // that are recorded as errors and not run.
  bool AnsweredDead() const { return threadsAnsweredDead_ != 0; }
  // Runs the thread body, body(thread), until its next Wait, or until it returns.
  void Resume(ScriptThread* thread, void (*body)(ScriptThread*));
  // A host whose bodies run on fibers of another library hears that one returned.
  void OnReturned(ScriptThread* thread);

 private:
  struct Thread;

  void Keep(const Event& event);
  Thread& Find(ScriptThread* thread) const;
  // Drops the thread from the book, once it is destroyed.
  void Forget(ScriptThread* thread);
  void SwitchToBody(Thread& record);
  NativeEvent& CallAsMade(const NativeContext& context, std::uint32_t hash, const NativeInfo* info,
                          std::uint32_t filled);
  // Records the call, when there is a record, as not run for `error`.
  void Refuse(NativeEvent* call, std::string error);

  // By the native's place in the catalogue.
  std::vector<NativeHandler> handlers_;
  // The call being made: its slots and texts keep their storage from call to call.
  Event call_{NativeEvent{}};
  std::array<std::int16_t, 256> keyStates_{};
  std::map<ScriptThread*, std::unique_ptr<Thread>> threads_;
  std::vector<ScriptThread*> registered_;
  ThreadLifecycle lifecycle_;
  int threadsAnsweredDead_ = 0;
  std::uint64_t frame_ = 0;
};

}  // namespace sim
