// The simulator on the demo scenario, as `halvenor-sim run` runs it: each
// iteration is the whole scenario, with the trace on or off and no pictures;
// apart, and both in every iteration of one benchmark.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/DemoRun.h"

namespace {

void DemoScenario(benchmark::State& state, bool trace) {
  DemoRun demo(trace);
  for (auto _ : state) {
    demo.Run();
  }
  state.counters["frames"] = static_cast<double>(demo.Frames());
}

// Both runs in every iteration, timed apart, in turns of which goes first, so
// that both meet the same load on the machine and their ratio comes out of the
// same moments.
void DemoScenarioPaired(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  DemoRun off(false);
  DemoRun on(true);
  Clock::duration offTime{};
  Clock::duration onTime{};
  auto timed = [](DemoRun& demo, Clock::duration& total) {
    Clock::time_point start = Clock::now();
    demo.Run();
    total += Clock::now() - start;
  };
  bool offFirst = true;
  for (auto _ : state) {
    if (offFirst) {
      timed(off, offTime);
      timed(on, onTime);
    } else {
      timed(on, onTime);
      timed(off, offTime);
    }
    offFirst = !offFirst;
  }
  auto runs = static_cast<double>(state.iterations());
  auto frames = static_cast<double>(off.Frames());
  double offSeconds = std::chrono::duration<double>(offTime).count();
  double onSeconds = std::chrono::duration<double>(onTime).count();
  state.counters["frames"] = frames;
  state.counters["trace_off_frames_per_second"] = frames * runs / offSeconds;
  state.counters["trace_on_frames_per_second"] = frames * runs / onSeconds;
  state.counters["on_to_off_ratio"] = offSeconds / onSeconds;
}

BENCHMARK_CAPTURE(DemoScenario, trace_off, false)
    ->Name("simulator/demo_trace_off")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(DemoScenario, trace_on, true)
    ->Name("simulator/demo_trace_on")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(DemoScenarioPaired)
    ->Name("simulator/demo_paired")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
