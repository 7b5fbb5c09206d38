// A plug-in that goes wrong in one way, chosen when it is built (FAULT): it
// crashes or throws in DllMain, or its thread calls a native every frame and,
// in frame 2, crashes, throws, never waits again or recurses until it overruns
// its stack. A run must report each with
// one line and a status of its own, and keep the earlier output. The Windows
// build (Microsoft ABI, no exceptions) has every fault but the two that throw.
#if defined(__cpp_exceptions)
#include <stdexcept>
#endif

#include "host/Platform.h"
#include "host/ScriptHook.h"
#include "natives/Natives.h"

namespace {

enum class Fault {
  CrashAtLoad,
  ThrowAtLoad,
  CrashInFrame,
  ThrowInFrame,
  NeverWaits,
  OverrunsStack
};
constexpr Fault fault = Fault::FAULT;
#if !defined(__cpp_exceptions)
static_assert(fault != Fault::ThrowAtLoad && fault != Fault::ThrowInFrame,
              "a build without exceptions cannot throw");
#endif
constexpr int faultyFrame = 2;

// Read at run time, so that the compiler cannot turn the write into a trap.
int* volatile nowhere = nullptr;
volatile bool spinning = true;
volatile bool recursing = true;

// Each call keeps a frame of its own on the stack: the sum is taken after the
// call returns, and the compiler can neither loop nor drop the frame.
int Recurse(int depth) {
  volatile char frame[256];
  frame[0] = static_cast<char>(depth);
  return recursing ? Recurse(depth + 1) + frame[0] : 0;
}

void GoWrong() {
  switch (fault) {
    case Fault::CrashAtLoad:
    case Fault::CrashInFrame:
      *nowhere = 1;
      break;
    case Fault::ThrowAtLoad:
    case Fault::ThrowInFrame:
#if defined(__cpp_exceptions)
      throw std::runtime_error("the plug-in gave up");
#endif
      break;
    case Fault::NeverWaits:
      while (spinning) {
      }
      break;
    case Fault::OverrunsStack:
      Recurse(0);
      break;
  }
}

class FaultyThread final : public ScriptThread {
 protected:
  void RunOverlayLoop() override {
    for (int frame = 0; IsThreadAlive(); ++frame) {
      GET_PLAYER_ID();
      if (frame == faultyFrame) {
        GoWrong();
      }
      Wait(0);
    }
  }
};

FaultyThread thread;

}  // namespace

extern "C" HALVENOR_ENTRY_POINT BOOL HALVENOR_WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason != DLL_PROCESS_ATTACH) {
    return TRUE;
  }
  if (fault == Fault::CrashAtLoad || fault == Fault::ThrowAtLoad) {
    GoWrong();
  }
  ScriptHookManager::RegisterThread(&thread);
  return TRUE;
}
