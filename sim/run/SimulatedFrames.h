// A scenario's frames as the game runs them: the world behind the natives and
// the plug-in loaded in the substitute host, one frame at a time. The host is
// the process's own, so one lives at a time.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "sim/loader/PluginLoader.h"
#include "sim/run/HostSession.h"
#include "sim/scripthook/Events.h"
#include "sim/world/FrameSnapshot.h"
#include "sim/world/Scenario.h"
#include "sim/world/World.h"

namespace sim {

class SimulatedFrames {
 public:
  // Loads the plug-in, its events of the run given to onEvent. The scenario
  // outlives this. Throws std::runtime_error naming the plug-in when it cannot
  // be loaded.
  SimulatedFrames(const Scenario& scenario, const std::filesystem::path& plugin,
                  std::function<void(const Event&)> onEvent);
  ~SimulatedFrames();
  SimulatedFrames(const SimulatedFrames&) = delete;
  SimulatedFrames& operator=(const SimulatedFrames&) = delete;

  // The number of the frame Run runs next.
  std::uint64_t NextFrame() const;
  // One frame: its keys, the plug-in's thread until it waits, the world's snapshot.
  FrameSnapshot Run();
  // Tells the plug-in to end and unloads it, its calls meanwhile unrecorded.
  void Unload();

 private:
  HostSession session_;
  World world_;
  std::optional<LoadedPlugin> plugin_;
};

}  // namespace sim
