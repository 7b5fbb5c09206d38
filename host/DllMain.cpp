/*
 * Hands the script thread to the host when the process loads the library; other reasons do
 * nothing.
 */
#include "host/CustomFiberThread.h"
#include "host/Platform.h"

extern "C" HALVENOR_ENTRY_POINT BOOL HALVENOR_WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
  if (reason == DLL_PROCESS_ATTACH) {
    ScriptHookManager::RegisterThread(&scriptThread);
  }
  return TRUE;
}
