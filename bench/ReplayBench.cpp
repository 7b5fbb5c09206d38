// `halvenor-sim replay` of the demo run's trace beside the run that wrote it,
// with its trace on: both write a trace of the same 2400 frames, the replay
// reading and matching the recording where the run simulates the world. Timed
// apart in every iteration, in turns of which goes first, so that their ratio
// comes out of the same moments on the machine.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/DemoRun.h"
#include "sim/loader/PluginLoader.h"
#include "sim/replay/ReplayRun.h"

namespace {

namespace fs = std::filesystem;

void ReplayBesideRun(benchmark::State& state) {
  using Clock = std::chrono::steady_clock;
  DemoRun run(true);
  run.Run();
  fs::path recording = fs::temp_directory_path() /
                       ("halvenor-bench-" + std::to_string(::getpid()) + "-recording.jsonl");
  fs::copy_file(run.TracePath(), recording, fs::copy_options::overwrite_existing);
  sim::ReplaySettings settings{
      recording, sim::BuiltPluginPath(),
      fs::temp_directory_path() / ("halvenor-bench-" + std::to_string(::getpid()) + "-replay")};
  auto replay = [&settings] {
    if (sim::ReplayRecording(settings, [](std::uint64_t, std::uint64_t) {}).divergence) {
      throw std::logic_error("the demo's replay differs from its run");
    }
  };
  Clock::duration runTime{};
  Clock::duration replayTime{};
  auto timed = [](const auto& work, Clock::duration& total) {
    Clock::time_point start = Clock::now();
    work();
    total += Clock::now() - start;
  };
  bool runFirst = true;
  for (auto _ : state) {
    if (runFirst) {
      timed([&run] { run.Run(); }, runTime);
      timed(replay, replayTime);
    } else {
      timed(replay, replayTime);
      timed([&run] { run.Run(); }, runTime);
    }
    runFirst = !runFirst;
  }
  auto frames = static_cast<double>(run.Frames()) * static_cast<double>(state.iterations());
  double runSeconds = std::chrono::duration<double>(runTime).count();
  double replaySeconds = std::chrono::duration<double>(replayTime).count();
  state.counters["run_frames_per_second"] = frames / runSeconds;
  state.counters["replay_frames_per_second"] = frames / replaySeconds;
  state.counters["replay_to_run_speed"] = runSeconds / replaySeconds;
  std::error_code ignored;
  fs::remove(recording, ignored);
  fs::remove_all(settings.outDir, ignored);
}

BENCHMARK(ReplayBesideRun)
    ->Name("replay/demo_beside_run")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
