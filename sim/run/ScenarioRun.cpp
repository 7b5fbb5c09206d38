#include "sim/run/ScenarioRun.h"

#include <chrono>
#include <optional>

#include "sim/loader/PluginLoader.h"
#include "sim/render/Pictures.h"
#include "sim/run/OutputFolder.h"
#include "sim/run/RunGuard.h"
#include "sim/scripthook/Host.h"
#include "sim/trace/TraceFile.h"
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

// The plug-in's code runs while one lives: a fault names the phase, and the
// watchdog times it.
struct InPlugin {
  InPlugin(guard::Phase phase, std::uint64_t frame) { guard::EnterPlugin(phase, frame); }
  ~InPlugin() { guard::LeavePlugin(); }
  InPlugin(const InPlugin&) = delete;
  InPlugin& operator=(const InPlugin&) = delete;
};

void Count(const Event& event, RunSummary& summary) {
  const auto* call = std::get_if<NativeEvent>(&event);
  if (call == nullptr) {
    return;
  }
  guard::NoteNative(call->info, call->hash);
  if (call->info == nullptr) {
    ++summary.unknownHashes[call->hash];
  } else {
    ++summary.nativesByName[std::string(call->info->name)];
  }
  summary.errors += call->error.empty() ? 0 : 1;
}

}  // namespace

RunSummary RunScenario(const Scenario& scenario, const RunSettings& settings,
                       const RunProgress& progress) {
  auto start = std::chrono::steady_clock::now();
  HostSession session;
  Host& host = Host::Instance();
  World world(scenario);
  for (const WorldNative& native : WorldNatives(world)) {
    host.Handle(native.name, native.answer);
  }
  RunSummary summary;
  // Outlives the files in it.
  std::optional<OutputFolder> output;
  std::optional<TraceFile> trace;
  host.onEvent = [&](const Event& event) {
    Count(event, summary);
    if (trace) {
      trace->WriteLine(TraceLine(event));
    }
  };
  // Declared after the trace: unloading may still run the plug-in and record.
  std::optional<LoadedPlugin> plugin;
  {
    InPlugin loading(guard::Phase::Load, 0);
    plugin.emplace(settings.plugin);
  }
  output.emplace(settings.outDir);
  std::optional<PictureWriter> pictures;
  if (settings.trace) {
    trace.emplace(output->Building() / "trace.jsonl");
  }
  if (settings.pictures) {
    pictures.emplace(output->Building(), settings.frames, settings.pictureEvery);
  }
  for (std::uint64_t done = 0; done < settings.frames; ++done) {
    world.BeginFrame(host.Frame());
    for (int code : scenarioKeys) {
      host.SetKeyDown(code, world.KeyDown(code));
    }
    {
      InPlugin running(guard::Phase::Frame, host.Frame());
      host.RunFrame();
    }
    FrameSnapshot snapshot = world.EndFrame();
    if (trace) {
      trace->WriteLine(TraceLine(snapshot));
      trace->Check();
    }
    if (pictures) {
      pictures->AddFrame(snapshot);
    }
    summary.frames = done + 1;
    progress(summary.frames);
  }
  // What the plug-in does while it is told to end is not part of the run.
  host.recording = false;
  {
    InPlugin unloading(guard::Phase::Unload, host.Frame());
    plugin->Unload();
  }
  if (pictures) {
    pictures->Finish();
  }
  if (trace) {
    trace->Commit();
  }
  output->Commit();
  summary.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return summary;
}

}  // namespace sim
