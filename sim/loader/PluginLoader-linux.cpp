#include "sim/loader/PluginLoader.h"

#include <dlfcn.h>

#include <stdexcept>

#include "sim/scripthook/Host.h"

namespace sim {

namespace {

constexpr unsigned long dllProcessDetach = 0;
constexpr unsigned long dllProcessAttach = 1;

// An exception out of DllMain ends the process, as it would the game's.
template <typename DllMainFunction>
void Notify(DllMainFunction dllMain, void* library, unsigned long reason) noexcept {
  dllMain(static_cast<HINSTANCE__*>(library), reason, nullptr);
}

}  // namespace

LoadedPlugin::LoadedPlugin(const std::filesystem::path& path) {
  if (!std::filesystem::exists(path)) {
    throw std::runtime_error("plug-in not found: " + path.string());
  }
  // A name without a folder is a file here, not a library for dlopen to search for.
  library_ = dlopen(std::filesystem::absolute(path).c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library_ == nullptr) {
    throw std::runtime_error("cannot load plug-in " + path.string() + ": " + dlerror());
  }
  dllMain_ = reinterpret_cast<DllMainFunction>(dlsym(library_, "DllMain"));
  if (dllMain_ == nullptr) {
    dlclose(library_);
    library_ = nullptr;
    throw std::runtime_error("not a plug-in (no DllMain): " + path.string());
  }
  Notify(dllMain_, library_, dllProcessAttach);
}

LoadedPlugin::~LoadedPlugin() {
  Unload();
}

void LoadedPlugin::Unload() {
  if (library_ == nullptr) {
    return;
  }
  Host& host = Host::Instance();
  host.FinishThreads();
  Notify(dllMain_, library_, dllProcessDetach);
  dlclose(library_);
  library_ = nullptr;
}

std::filesystem::path BuiltPluginPath() {
  return std::filesystem::read_symlink("/proc/self/exe").parent_path() / "halvenor.so";
}

}  // namespace sim
