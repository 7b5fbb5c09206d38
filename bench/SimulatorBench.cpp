// The simulator on the demo scenario, as `halvenor-sim run` runs it: each
// iteration is the whole scenario, with the trace on or off and no pictures.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "sim/loader/PluginLoader.h"
#include "sim/run/ScenarioRun.h"
#include "sim/world/ScenarioFile.h"

namespace {

namespace fs = std::filesystem;

void DemoScenario(benchmark::State& state, bool trace) {
  sim::Scenario scenario = sim::LoadScenario(fs::path(HALVENOR_SOURCE_DIR) / "scenarios/demo.toml");
  sim::RunSettings settings;
  settings.plugin = sim::BuiltPluginPath();
  settings.outDir = fs::temp_directory_path() / ("halvenor-bench-" + std::to_string(::getpid()));
  settings.frames = scenario.frames;
  settings.trace = trace;
  settings.pictures = false;
  for (auto _ : state) {
    sim::RunScenario(scenario, settings, [](std::uint64_t) {});
  }
  fs::remove_all(settings.outDir);
  state.counters["frames"] = static_cast<double>(scenario.frames);
}

BENCHMARK_CAPTURE(DemoScenario, trace_off, false)
    ->Name("simulator/demo_trace_off")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(DemoScenario, trace_on, true)
    ->Name("simulator/demo_trace_on")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
