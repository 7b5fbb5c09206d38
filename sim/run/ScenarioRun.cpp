/*
 * Takes a scenario from its first frame to a committed output folder. Events from the simulated
 * frames reach a callback that counts native calls over the whole run but passes on to the trace
 * only events within the window; the snapshot of each frame in the window then goes to the trace
 * and the pictures. Files are made in the folder being built and finished before it is committed,
 * so an exception on the way skips the commit.
 */
#include "sim/run/ScenarioRun.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "sim/render/Pictures.h"
#include "sim/run/OutputFolder.h"
#include "sim/run/ReplayKit.h"
#include "sim/run/RunGuard.h"
#include "sim/run/SimulatedFrames.h"
#include "sim/trace/TraceHeader.h"
#include "sim/trace/TraceRecorder.h"

namespace sim {

namespace {

// Calls by the native's place in the catalogue while the run goes, by name in
// the summary at its end.
class CallCounts {
 public:
  // Notes the call for the fault report as well, so that a crash names the latest native seen
  // here. A call with an error counts as an error whether its hash is known or not.
  void Count(const Event& event, RunSummary& summary) {
    const auto* call = std::get_if<NativeEvent>(&event);
    if (call == nullptr) {
      return;
    }
    guard::NoteNative(call->info, call->hash);
    if (call->info == nullptr) {
      ++summary.unknownHashes[call->hash];
    } else {
      // A vector slot per native spares a string lookup on each call. This relies on index being
      // the native's position in NativeCatalogue(), by which ByName finds the name again.
      ++byNative_[call->info->index];
    }
    summary.errors += call->error.empty() ? 0 : 1;
  }

  void ByName(RunSummary& summary) const {
    for (std::size_t index = 0; index < byNative_.size(); ++index) {
      // Natives never called get no entry, so the report lists only those used.
      if (byNative_[index] != 0) {
        summary.nativesByName[std::string(NativeCatalogue()[index].name)] = byNative_[index];
      }
    }
  }

 private:
  std::vector<std::uint64_t> byNative_ = std::vector<std::uint64_t>(NativeCatalogue().size());
};

void Record(const FrameSnapshot& snapshot, std::optional<TraceRecorder>& trace,
            std::optional<PictureWriter>& pictures) {
  if (trace) {
    trace->Add(snapshot);
    trace->Check();
  }
  if (pictures) {
    pictures->AddFrame(snapshot);
  }
}

std::uint64_t EventFrame(const Event& event) {
  // Compiles only while every alternative of Event has a frame member, all of one type.
  return std::visit([](const auto& happened) { return happened.frame; }, event);
}

// The window the settings ask for, or the whole run; throws std::runtime_error
// for one that is not within the run.
FrameWindow CoveredFrames(const RunSettings& settings) {
  // Must come first: with zero frames, the unsigned subtraction below would wrap to the largest
  // value and accept nearly any window.
  if (settings.frames == 0) {
    throw std::runtime_error("a run has at least one frame");
  }
  // Both ends are included: 300 frames give 0 to 299, so a window ending at 300 is refused.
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

void KeepScenarioFile(const std::filesystem::path& scenario, const std::filesystem::path& copy) {
  std::error_code error;
  std::filesystem::copy_file(scenario, copy, error);
  if (error) {
    throw std::runtime_error(copy.string() + ": cannot keep a copy of " + scenario.string() + ": " +
                             error.message());
  }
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
  // Outlives the files in it.
  std::optional<OutputFolder> output;
  std::optional<TraceRecorder> trace;
  CallCounts counts;
  // Declared after the trace: unloading may still run the plug-in and record.
  SimulatedFrames frames(scenario, settings.plugin, [&](const Event& event) {
    counts.Count(event, summary);
    // The trace is empty until it is emplaced further down, and stays so when tracing is off;
    // events are then counted but not written.
    if (trace && window.Contains(EventFrame(event))) {
      trace->Add(event);
    }
  });
  output.emplace(settings.outDir);
  if (settings.keepScenario) {
    KeepScenarioFile(settings.scenarioFile, output->Building() / "scenario.toml");
  }
  std::optional<PictureWriter> pictures;
  if (settings.trace) {
    // Output that need not reach the disk is not pushed there either.
    trace.emplace(
        output->Building() / TracePath(settings).filename(), settings.compress,
        settings.durability == Durability::Flushed ? WriteOut::AsWritten : WriteOut::Deferred);
    // Added before the first frame runs, so the header precedes the events and snapshots of the
    // frames.
    trace->AddLine(
        TraceHeaderLine(CurrentTraceHeader(settings.frames, scenario.frameMs, settings.window)));
    if (!settings.scenarioFile.empty()) {
      KeepReplayKit(output->Building(), {settings.scenarioFile, settings.plugin, settings.frames});
    }
  }
  if (settings.pictures) {
    std::vector<std::uint64_t> pictureFrames = settings.pictureFrames.FramesWithin(window);
    // The size is read before the vector is moved into the writer.
    summary.framePictures = pictureFrames.size();
    pictures.emplace(output->Building(), settings.frames, window, std::move(pictureFrames));
  }
  for (std::uint64_t done = 0; done < settings.frames; ++done) {
    FrameSnapshot snapshot = frames.Run();
    if (window.Contains(snapshot.frame)) {
      Record(snapshot, trace, pictures);
    }
    summary.frames = done + 1;
    progress(summary.frames);
  }
  // What the plug-in does while it is told to end is not part of the run.
  frames.Unload();
  if (pictures) {
    pictures->Finish();
  }
  if (trace) {
    trace->Commit();
  }
  // Comes after the pictures and trace are finished, since this puts the folder holding them in
  // place.
  output->Commit(settings.durability);
  counts.ByName(summary);
  // Covers setup, unloading and the commit too, so the reported frame rate is below that of the
  // loop alone.
  summary.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return summary;
}

}  // namespace sim
