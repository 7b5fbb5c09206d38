#include "sim/run/ScenarioRun.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

#include "sim/loader/PluginLoader.h"
#include "sim/render/Pictures.h"
#include "sim/run/ReplayKit.h"
#include "sim/scripthook/Host.h"
#include "sim/trace/TraceFile.h"
#include "sim/trace/TraceHeader.h"
#include "sim/trace/TraceLines.h"
#include "sim/world/World.h"
#include "sim/world/WorldNatives.h"

namespace sim {

namespace {

// Leaves the host without handlers, hooks or events of the run, however it ends.
struct HostSession {
  HostSession() { Host::Instance().Reset(); }
  ~HostSession() { Host::Instance().Reset(); }
};

void CreateOutDir(const std::filesystem::path& outDir) {
  std::error_code error;
  std::filesystem::create_directories(outDir, error);
  if (error || !std::filesystem::is_directory(outDir)) {
    throw std::runtime_error("cannot create the output folder " + outDir.string() + ": " +
                             (error ? error.message() : "not a folder"));
  }
}

void Count(const Event& event, RunSummary& summary) {
  const auto* call = std::get_if<NativeEvent>(&event);
  if (call == nullptr) {
    return;
  }
  if (call->info == nullptr) {
    ++summary.unknownHashes[call->hash];
  } else {
    ++summary.nativesByName[std::string(call->info->name)];
  }
  summary.errors += call->error.empty() ? 0 : 1;
}

void Record(const FrameSnapshot& snapshot, std::optional<TraceFile>& trace,
            std::optional<PictureWriter>& pictures) {
  if (trace) {
    trace->WriteLine(TraceLine(snapshot));
    trace->EndOfTraceFrame();
  }
  if (pictures) {
    pictures->AddFrame(snapshot);
  }
}

std::uint64_t EventFrame(const Event& event) {
  return std::visit([](const auto& happened) { return happened.frame; }, event);
}

// The window the settings ask for, or the whole run; throws std::runtime_error
// for one that is not within the run.
FrameWindow CoveredFrames(const RunSettings& settings) {
  if (settings.frames == 0) {
    throw std::runtime_error("a run has at least one frame");
  }
  FrameWindow run{0, settings.frames - 1};
  FrameWindow window = settings.window.value_or(run);
  std::string named =
      "frame window " + std::to_string(window.from) + " to " + std::to_string(window.to);
  if (!run.Contains(window.from) || !run.Contains(window.to)) {
    throw std::runtime_error(named + " goes past the run's last frame, " + std::to_string(run.to));
  }
  if (window.from > window.to) {
    throw std::runtime_error(named + " ends before it starts");
  }
  return window;
}

}  // namespace

std::filesystem::path TracePath(const RunSettings& settings) {
  return settings.outDir / (settings.compress ? "trace.jsonl.zst" : "trace.jsonl");
}

RunSummary RunScenario(const Scenario& scenario, const RunSettings& settings,
                       const RunProgress& progress) {
  auto start = std::chrono::steady_clock::now();
  RunSummary summary;
  summary.window = CoveredFrames(settings);
  const FrameWindow window = summary.window;
  HostSession session;
  Host& host = Host::Instance();
  World world(scenario);
  for (const WorldNative& native : WorldNatives(world)) {
    host.Handle(native.name, native.answer);
  }
  std::optional<TraceFile> trace;
  host.onEvent = [&](const Event& event) {
    Count(event, summary);
    if (trace && window.Contains(EventFrame(event))) {
      trace->WriteLine(TraceLine(event));
    }
  };
  // Declared after the trace: unloading may still run the plug-in and record.
  LoadedPlugin plugin(settings.plugin);
  std::optional<PictureWriter> pictures;
  if (settings.trace || settings.pictures) {
    CreateOutDir(settings.outDir);
  }
  if (settings.trace) {
    trace.emplace(TracePath(settings), settings.compress);
    trace->WriteLine(
        TraceHeaderLine(CurrentTraceHeader(settings.frames, scenario.frameMs, settings.window)));
    if (!settings.scenarioFile.empty()) {
      KeepReplayKit(settings.outDir, {settings.scenarioFile, settings.plugin, settings.frames});
    }
  }
  if (settings.pictures) {
    std::vector<std::uint64_t> pictureFrames = settings.pictureFrames.FramesWithin(window);
    summary.framePictures = pictureFrames.size();
    pictures.emplace(settings.outDir, settings.frames, window, std::move(pictureFrames));
  }
  for (std::uint64_t done = 0; done < settings.frames; ++done) {
    world.BeginFrame(host.Frame());
    for (const ScenarioKey& key : scenarioKeys) {
      host.SetKeyDown(key.code, world.KeyDown(key.code));
    }
    host.RunFrame();
    FrameSnapshot snapshot = world.EndFrame();
    if (window.Contains(snapshot.frame)) {
      Record(snapshot, trace, pictures);
    }
    summary.frames = done + 1;
    progress(summary.frames);
  }
  // What the plug-in does while it is told to end is not part of the run.
  host.recording = false;
  plugin.Unload();
  if (pictures) {
    pictures->Finish();
  }
  if (trace) {
    trace->Commit();
  }
  summary.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return summary;
}

}  // namespace sim
