#include "sim/run/ScenarioRun.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <system_error>

#include "sim/loader/PluginLoader.h"
#include "sim/render/Pictures.h"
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

void CreateOutDir(const std::filesystem::path& outDir) {
  std::error_code error;
  std::filesystem::create_directories(outDir, error);
  if (error || !std::filesystem::is_directory(outDir)) {
    throw std::runtime_error("cannot create the output folder " + outDir.string() + ": " +
                             (error ? error.message() : "not a folder"));
  }
}

// Calls by the native's place in the catalogue while the run goes, by name in
// the summary at its end.
class CallCounts {
 public:
  void Count(const Event& event, RunSummary& summary) {
    const auto* call = std::get_if<NativeEvent>(&event);
    if (call == nullptr) {
      return;
    }
    if (call->info == nullptr) {
      ++summary.unknownHashes[call->hash];
    } else {
      ++byNative_[call->info->index];
    }
    summary.errors += call->error.empty() ? 0 : 1;
  }

  void ByName(RunSummary& summary) const {
    for (std::size_t index = 0; index < byNative_.size(); ++index) {
      if (byNative_[index] != 0) {
        summary.nativesByName[std::string(NativeCatalogue()[index].name)] = byNative_[index];
      }
    }
  }

 private:
  std::vector<std::uint64_t> byNative_ = std::vector<std::uint64_t>(NativeCatalogue().size());
};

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
  CallCounts counts;
  std::optional<TraceFile> trace;
  host.onEvent = [&](const Event& event) {
    counts.Count(event, summary);
    if (trace) {
      AppendTraceLine(trace->Lines(), event);
      trace->EndLine();
    }
  };
  // Declared after the trace: unloading may still run the plug-in and record.
  LoadedPlugin plugin(settings.plugin);
  std::optional<PictureWriter> pictures;
  if (settings.trace || settings.pictures) {
    CreateOutDir(settings.outDir);
  }
  if (settings.trace) {
    trace.emplace(settings.outDir / "trace.jsonl");
  }
  if (settings.pictures) {
    pictures.emplace(settings.outDir, settings.frames, settings.pictureEvery);
  }
  for (std::uint64_t done = 0; done < settings.frames; ++done) {
    world.BeginFrame(host.Frame());
    for (int code : scenarioKeys) {
      host.SetKeyDown(code, world.KeyDown(code));
    }
    host.RunFrame();
    FrameSnapshot snapshot = world.EndFrame();
    if (trace) {
      AppendTraceLine(trace->Lines(), snapshot);
      trace->EndLine();
    }
    if (pictures) {
      pictures->AddFrame(snapshot);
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
  counts.ByName(summary);
  summary.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return summary;
}

}  // namespace sim
