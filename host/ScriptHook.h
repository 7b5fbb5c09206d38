// Our declarations of the members of ScriptHook.dll that the plug-in uses.
// Virtual functions are declared in slot order: the host calls them by slot.
#pragma once

#include "host/Platform.h"

#if defined(_WIN32)
#define HALVENOR_CDECL __cdecl
#else
#define HALVENOR_CDECL __attribute__((cdecl))
#endif

struct NativeContext;

class ScriptThread {
 protected:
  virtual void RunTick();
  // The thread body: the host runs it on an execution context of its own, so
  // that it may loop and block in Wait.
  virtual void RunOverlayLoop() = 0;
  virtual void OnStart();
  virtual void OnKill();

 public:
  ScriptThread();
  virtual ~ScriptThread();

 protected:
  void SetName(char* name);
  bool IsThreadAlive();
  void Wait(unsigned int milliseconds);
};

class ScriptHookManager {
 public:
  static void RegisterThread(ScriptThread* thread);
};

template <typename Result, typename... Args>
Result InvokeNative(unsigned int hash, Args... args);

class NativeInvoke {
  static void HALVENOR_CDECL SpeedyInvoke(NativeContext* context, unsigned int hash);

  template <typename Result, typename... Args>
  friend Result InvokeNative(unsigned int hash, Args... args);
};
