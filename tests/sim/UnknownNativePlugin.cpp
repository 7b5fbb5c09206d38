// A plug-in whose thread calls, in every frame, a native no world knows and
// then one the world answers: a run must record the first as an error and go on.
#include "host/Platform.h"
#include "host/ScriptHook.h"
#include "natives/Natives.h"

namespace {

constexpr unsigned int unknownHash = 0x0badf00du;

class UnknownNativeThread final : public ScriptThread {
 protected:
  void RunOverlayLoop() override {
    while (IsThreadAlive()) {
      InvokeNative<void>(unknownHash, int32_t{7});
      GET_PLAYER_ID();
      Wait(0);
    }
  }
};

UnknownNativeThread thread;

}  // namespace

extern "C" HALVENOR_ENTRY_POINT BOOL HALVENOR_WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    ScriptHookManager::RegisterThread(&thread);
  }
  return TRUE;
}
