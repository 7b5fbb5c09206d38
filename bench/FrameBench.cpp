// Whole frames of the loaded plug-in, the host answering from a fixed world and
// recording nothing. Each kind is checked on one recorded frame first.
#include <benchmark/benchmark.h>

#include <memory>

#include "bench/CountingAllocator.h"
#include "bench/Frames.h"

namespace {

// Allocations made while frames ran, less those of reloading between them.
void ReportAllocations(benchmark::State& state, AllocationCount before,
                       AllocationCount reloading = {}) {
  AllocationCount after = Allocations();
  state.counters["allocations_per_frame"] =
      benchmark::Counter(static_cast<double>(after.total - before.total - reloading.total),
                         benchmark::Counter::kAvgIterations);
  state.counters["plugin_allocations"] =
      static_cast<double>(after.fromPlugin - before.fromPlugin - reloading.fromPlugin);
}

bool Checked(benchmark::State& state, MeasuredFrames& frames) {
  std::string problems = frames.CheckNextFrame();
  if (!problems.empty()) {
    state.SkipWithError(problems.c_str());
    return false;
  }
  return true;
}

void SteadyFrames(benchmark::State& state, FrameKind kind) {
  MeasuredFrames frames(kind);
  LocatePluginCode();
  if (!Checked(state, frames)) {
    return;
  }
  AllocationCount before = Allocations();
  for (auto _ : state) {
    frames.RunFrame();
  }
  ReportAllocations(state, before);
}

// The worst case lasts a bounded number of frames after a load: the plug-in is
// loaded again, outside the timing, whenever they are used up.
void WorstCaseFrames(benchmark::State& state) {
  auto frames = std::make_unique<MeasuredFrames>(FrameKind::WorstCase);
  LocatePluginCode();
  if (!Checked(state, *frames)) {
    return;
  }
  int left = worstCaseFramesPerLoad - 1;
  AllocationCount before = Allocations();
  AllocationCount reloading;
  for (auto _ : state) {
    if (left == 0) {
      state.PauseTiming();
      AllocationCount reloadStart = Allocations();
      frames.reset();
      frames = std::make_unique<MeasuredFrames>(FrameKind::WorstCase);
      LocatePluginCode();
      left = worstCaseFramesPerLoad;
      AllocationCount reloadEnd = Allocations();
      reloading.total += reloadEnd.total - reloadStart.total;
      reloading.fromPlugin += reloadEnd.fromPlugin - reloadStart.fromPlugin;
      state.ResumeTiming();
    }
    frames->RunFrame();
    --left;
  }
  ReportAllocations(state, before, reloading);
}

BENCHMARK_CAPTURE(SteadyFrames, overlay_off_idle, FrameKind::OverlayOffIdle)
    ->Name("frame/overlay_off_idle");
BENCHMARK_CAPTURE(SteadyFrames, overlay_on, FrameKind::OverlayOn)->Name("frame/overlay_on");
BENCHMARK(WorstCaseFrames)->Name("frame/worst_case");

}  // namespace
