// The plug-in's one script thread, scheduled by the host once per game frame.
#pragma once

#include "host/ScriptHook.h"

class CustomFiberThread final : public ScriptThread {
 public:
  CustomFiberThread();
  // Public so that a feature can yield the frame from inside the thread body.
  using ScriptThread::Wait;

 protected:
  void RunOverlayLoop() override;
};

extern CustomFiberThread scriptThread;
