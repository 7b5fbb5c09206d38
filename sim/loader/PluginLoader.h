// Runs a plug-in's life as a game process does: load it (static initialisation
// runs), attach it, let the host run frames, end its threads, unload it.
#pragma once

#include <filesystem>

struct HINSTANCE__;

namespace sim {

class LoadedPlugin {
 public:
  // Throws std::runtime_error naming the file when it cannot be loaded or has no DllMain.
  explicit LoadedPlugin(const std::filesystem::path& path);
  ~LoadedPlugin();
  LoadedPlugin(const LoadedPlugin&) = delete;
  LoadedPlugin& operator=(const LoadedPlugin&) = delete;

  // Ends the host's threads, runs frames until their bodies have returned,
  // detaches and closes the library. Called by the destructor if not before.
  void Unload();

 private:
  // DllMain's type on Linux, as host/Platform.h spells it: a call through any
  // other type is undefined.
  using DllMainFunction = int (*)(HINSTANCE__*, unsigned long, void*);

  void* library_ = nullptr;
  DllMainFunction dllMain_ = nullptr;
};

// The plug-in the build made: halvenor.so beside the running program.
std::filesystem::path BuiltPluginPath();

}  // namespace sim
