// The plug-in's one script thread, scheduled by the host once per game frame.
#pragma once

#include "host/ScriptHook.h"
#if defined(HALVENOR_RECORDER)
#include "recorder/Recorder.h"
#endif

class CustomFiberThread final : public ScriptThread {
 public:
  CustomFiberThread();
  // Public so that a feature can yield the frame from inside the thread body.
#if defined(HALVENOR_RECORDER)
  void Wait(unsigned int milliseconds) {
    RecordWait(milliseconds);
    ScriptThread::Wait(milliseconds);
  }
#else
  using ScriptThread::Wait;
#endif

 protected:
  void RunOverlayLoop() override;
};

extern CustomFiberThread scriptThread;
