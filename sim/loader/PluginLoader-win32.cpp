// Loads the plug-in with the Windows loader, beside the stand-in ScriptHook.dll:
// the loader runs its static initialisation and DllMain, and FreeLibrary its
// static destructor.
#include <windows.h>

#include <stdexcept>
#include <string>

#include "sim/loader/PluginLoader.h"
#include "sim/run/SystemMessage-win32.h"
#include "sim/scripthook/Host.h"
#include "sim/scripthook/KeyReads-win32.h"
#include "sim/scripthook/StandInHost-win32.h"

namespace sim {

namespace {

std::filesystem::path ProgramFolder() {
  std::wstring path(MAX_PATH, L'\0');
  DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
  path.resize(length);
  return std::filesystem::path(path).parent_path();
}

// The stand-in must know its host before the plug-in's static initialisation
// constructs a thread; the plug-in's import then binds to this loaded copy.
void ConnectStandIn() {
  std::filesystem::path path = ProgramFolder() / "ScriptHook.dll";
  HMODULE scriptHook = LoadLibraryW(path.c_str());
  if (scriptHook == nullptr) {
    throw std::runtime_error("cannot load " + path.string() + ": " + SystemMessage(GetLastError()));
  }
  auto connect = reinterpret_cast<ConnectHostFunction>(
      reinterpret_cast<void*>(GetProcAddress(scriptHook, HALVENOR_CONNECT_HOST)));
  if (connect == nullptr) {
    throw std::runtime_error(path.string() + " is not the stand-in host (no ConnectHost)");
  }
  connect(&StandInHostTable());
}

}  // namespace

LoadedPlugin::LoadedPlugin(const std::filesystem::path& path) {
  if (!std::filesystem::exists(path)) {
    throw std::runtime_error("plug-in not found: " + path.string());
  }
  ConnectStandIn();
  // A name without a folder is a file here, not a library for the loader to search for.
  HMODULE plugin = LoadLibraryW(std::filesystem::absolute(path).c_str());
  if (plugin == nullptr) {
    throw std::runtime_error("cannot load plug-in " + path.string() + ": " +
                             SystemMessage(GetLastError()));
  }
  library_ = plugin;
  RecordKeyReads(plugin);
}

LoadedPlugin::~LoadedPlugin() {
  try {
    Unload();
  } catch (const std::exception&) {
    // Unload reports a static destructor gone wrong to callers that ask.
  }
}

void LoadedPlugin::Unload() {
  if (library_ == nullptr) {
    return;
  }
  Host& host = Host::Instance();
  host.FinishThreads();
  int constructed = host.Lifecycle().constructed;
  FreeLibrary(static_cast<HMODULE>(library_));
  library_ = nullptr;
  // A second destruction of the same thread fails in the host; none shows here.
  if (host.Lifecycle().destroyed != constructed) {
    throw std::runtime_error("unloading the plug-in destroyed " +
                             std::to_string(host.Lifecycle().destroyed) + " of its " +
                             std::to_string(constructed) + " script threads");
  }
}

std::filesystem::path BuiltPluginPath() {
  return ProgramFolder() / "halvenor.dll";
}

}  // namespace sim
