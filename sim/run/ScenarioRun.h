// Runs a scenario: the plug-in in the substitute host, answered by the
// simulated world, streamed into the trace and the pictures.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "sim/run/OutputFolder.h"
#include "sim/run/PictureSet.h"
#include "sim/world/FrameWindow.h"
#include "sim/world/Scenario.h"

namespace sim {

struct RunSettings {
  std::filesystem::path plugin;
  std::filesystem::path outDir;
  std::uint64_t frames = 0;
  bool trace = true;
  bool pictures = true;
  // DIR/frames/NNNNN.png for each of these frames within the window.
  PictureSet pictureFrames = PictureSet::EveryKth(30);
  // The frames the trace and the pictures cover; the whole run when none. The
  // run itself always starts at frame 0.
  std::optional<FrameWindow> window = std::nullopt;
  // DIR/trace.jsonl.zst in place of DIR/trace.jsonl.
  bool compress = false;
  Durability durability = Durability::Flushed;
  // The scenario's file: with the trace on, kept in DIR/replay/ with the plug-in
  // (sim/run/ReplayKit.h); empty keeps nothing.
  std::filesystem::path scenarioFile{};
  // A copy of the scenario's file as DIR/scenario.toml too (a played session keeps it so).
  bool keepScenario = false;
};

// DIR/trace.jsonl or DIR/trace.jsonl.zst, as the settings ask.
std::filesystem::path TracePath(const RunSettings& settings);

struct RunSummary {
  std::uint64_t frames = 0;
  FrameWindow window;               // the frames the trace and pictures cover
  std::uint64_t framePictures = 0;  // pictures written to DIR/frames/
  std::map<std::string, std::uint64_t> nativesByName;
  std::map<std::uint32_t, std::uint64_t> unknownHashes;
  std::uint64_t errors = 0;  // native calls whose trace line carries an error
  double wallSeconds = 0.0;
};

// Called after each frame with the frames done so far.
using RunProgress = std::function<void(std::uint64_t framesDone)>;

// Throws std::runtime_error, naming what is at fault, when the window is not
// within the run, the plug-in cannot be loaded or the output cannot be
// written. The output is built beside DIR and replaces what DIR held only once
// whole (OutputFolder): a failed run leaves DIR as it was. With pictures on,
// also writes DIR/frames/, DIR/sheet.png and DIR/timeline.png.
RunSummary RunScenario(const Scenario& scenario, const RunSettings& settings,
                       const RunProgress& progress);

}  // namespace sim
