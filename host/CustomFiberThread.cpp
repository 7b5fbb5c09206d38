#include "host/CustomFiberThread.h"

#include "host/RunFrame.h"

namespace {
char threadName[] = "Halvenor";
}

// Built during the library's static initialisation, destroyed at unload.
CustomFiberThread scriptThread;

CustomFiberThread::CustomFiberThread() {
  SetName(threadName);
}

void CustomFiberThread::RunOverlayLoop() {
  while (IsThreadAlive()) {
    RunFrame();
    Wait(0);
  }
}
