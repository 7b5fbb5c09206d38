// A script thread that does nothing but wait for the next frame, registered with
// a fresh substitute host and started: every host frame after that is one
// Wait(0) round trip.
#pragma once

#include "host/ScriptHook.h"
#include "sim/scripthook/Host.h"

class WaitingThread : public ScriptThread {
 public:
  WaitingThread() {
    host_.Reset();
    host_.recording = false;
    ScriptHookManager::RegisterThread(this);
    host_.RunFrame();  // the first tick starts the body
  }
  ~WaitingThread() override { host_.Reset(); }

  void RoundTrip() { host_.RunFrame(); }

 protected:
  void RunOverlayLoop() override {
    while (IsThreadAlive()) {
      Wait(0);
    }
  }

 private:
  sim::Host& host_ = sim::Host::Instance();
};
