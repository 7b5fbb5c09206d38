/*
 * Joins a simulated world to the process's one host and steps both together. The constructor wires
 * the world's natives and the event sink into the host before loading the plug-in, whose loading
 * code may already call them. Each frame then opens the world, sets the keys, runs the threads and
 * closes the world.
 */
#include "sim/run/SimulatedFrames.h"

#include <utility>

#include "sim/scripthook/Host.h"
#include "sim/world/ScenarioKeys.h"
#include "sim/world/WorldNatives.h"

namespace sim {

SimulatedFrames::SimulatedFrames(const Scenario& scenario, const std::filesystem::path& plugin,
                                 std::function<void(const Event&)> onEvent)
    : world_(scenario) {
  Host& host = Host::Instance();
  for (const WorldNative& native : WorldNatives(world_)) {
    host.Handle(native.name, native.answer);
  }
  host.onEvent = std::move(onEvent);
  InPlugin loading(guard::Phase::Load, 0);
  plugin_.emplace(plugin);
}

SimulatedFrames::~SimulatedFrames() = default;

std::uint64_t SimulatedFrames::NextFrame() const {
  return Host::Instance().Frame();
}

FrameSnapshot SimulatedFrames::Run() {
  Host& host = Host::Instance();
  world_.BeginFrame(host.Frame());
  for (const ScenarioKey& key : scenarioKeys) {
    host.SetKeyDown(key.code, world_.KeyDown(key.code));
  }
  {
    // The block ends this InPlugin before the snapshot, so it spans RunFrame alone.
    InPlugin running(guard::Phase::Frame, host.Frame());
    host.RunFrame();
  }
  return world_.EndFrame();
}

void SimulatedFrames::Unload() {
  Host& host = Host::Instance();
  host.recording = false;
  InPlugin unloading(guard::Phase::Unload, host.Frame());
  plugin_->Unload();
}

}  // namespace sim
