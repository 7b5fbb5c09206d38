// Runs a scenario: the plug-in in the substitute host, answered by the
// simulated world, streamed into the trace and the pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "sim/world/Scenario.h"

namespace sim {

struct RunSettings {
  std::filesystem::path plugin;
  std::filesystem::path outDir;
  std::uint64_t frames = 0;
  bool trace = true;
  bool pictures = true;
  // DIR/frames/NNNNN.png for every frame whose number is a multiple of this; 0 for none.
  std::uint64_t pictureEvery = 30;
  // DIR/trace.jsonl.zst in place of DIR/trace.jsonl.
  bool compress = false;
  // The scenario's file: with the trace on, kept in DIR/replay/ with the plug-in
  // (sim/run/ReplayKit.h); empty keeps nothing.
  std::filesystem::path scenarioFile{};
};

// DIR/trace.jsonl or DIR/trace.jsonl.zst, as the settings ask.
std::filesystem::path TracePath(const RunSettings& settings);

struct RunSummary {
  std::uint64_t frames = 0;
  std::map<std::string, std::uint64_t> nativesByName;
  std::map<std::uint32_t, std::uint64_t> unknownHashes;
  std::uint64_t errors = 0;  // native calls whose trace line carries an error
  double wallSeconds = 0.0;
};

// Called after each frame with the frames done so far.
using RunProgress = std::function<void(std::uint64_t framesDone)>;

// Throws std::runtime_error, naming what is at fault, when the plug-in cannot be
// loaded or the output cannot be written; a failed run leaves no trace.jsonl.
// With pictures on, also writes DIR/frames/, DIR/sheet.png and DIR/timeline.png.
RunSummary RunScenario(const Scenario& scenario, const RunSettings& settings,
                       const RunProgress& progress);

}  // namespace sim
