/*
 * Plays the demo scenario once from start to end, with the plug-in loaded and a simulated world
 * answering its natives, and keeps the snapshots of the frames to be pictured. It uses the shared
 * host and resets it before and after, so handlers and settings a caller had put there are gone.
 */
#include "bench/DemoSnapshots.h"

#include <algorithm>
#include <filesystem>

#include "sim/loader/PluginLoader.h"
#include "sim/run/PictureSet.h"
#include "sim/scripthook/Host.h"
#include "sim/world/ScenarioFile.h"
#include "sim/world/ScenarioKeys.h"
#include "sim/world/World.h"
#include "sim/world/WorldNatives.h"

std::vector<sim::FrameSnapshot> DemoPictureSnapshots() {
  const sim::Scenario scenario =
      sim::LoadScenario(std::filesystem::path(HALVENOR_SOURCE_DIR) / "scenarios/demo.toml");
  const std::vector<std::uint64_t> pictured =
      sim::PictureSet::EveryKth(30).FramesWithin({0, scenario.frames - 1});
  sim::Host& host = sim::Host::Instance();
  host.Reset();
  host.recording = false;
  sim::World world(scenario);
  for (const sim::WorldNative& native : sim::WorldNatives(world)) {
    host.Handle(native.name, native.answer);
  }
  std::vector<sim::FrameSnapshot> snapshots;
  {
    // This inner scope unloads the plug-in while the world and its handlers still exist.
    sim::LoadedPlugin plugin(sim::BuiltPluginPath());
    for (std::uint64_t done = 0; done < scenario.frames; ++done) {
      // The world begins the frame before its keys are copied to the host, so the plug-in sees
      // this frame's input.
      world.BeginFrame(host.Frame());
      for (const sim::ScenarioKey& key : sim::scenarioKeys) {
        host.SetKeyDown(key.code, world.KeyDown(key.code));
      }
      host.RunFrame();
      sim::FrameSnapshot snapshot = world.EndFrame();
      if (std::binary_search(pictured.begin(), pictured.end(), snapshot.frame)) {
        snapshots.push_back(std::move(snapshot));
      }
    }
  }
  host.Reset();
  return snapshots;
}
