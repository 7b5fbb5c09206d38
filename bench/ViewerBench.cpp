// halvenor-view-bench RUN COMPRESSED_RUN PICTURE_RUN [benchmark options]: the
// viewer on big runs (bench/viewer.sh makes them): indexing a trace of
// gigabytes in one pass and what the index keeps resident, switching to a
// frame (its events read from the trace), finding the next call of a native,
// and replaying a late frame of a long run for its picture.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "sim/run/ScratchFolder.h"
#include "sim/view/FramePictures.h"
#include "sim/view/ViewedRun.h"

namespace {

namespace fs = std::filesystem;

// A field of /proc/self/status in MiB ("VmRSS", "VmHWM").
double StatusMiB(const std::string& field) {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with(field + ":")) {
      return std::stod(line.substr(field.size() + 1)) / 1024.0;
    }
  }
  return 0.0;
}

// Frames in an order that defeats any read-ahead, the same in every run.
std::uint64_t RandomFrame(std::mt19937_64& random, const sim::view::ViewedRun& run) {
  return run.index.FirstFrame() + random() % (run.index.LastFrame() - run.index.FirstFrame() + 1);
}

void IndexTrace(benchmark::State& state, const fs::path& dir) {
  const double residentBefore = StatusMiB("VmRSS");
  std::unique_ptr<sim::view::ViewedRun> run;
  for (auto _ : state) {
    run = std::make_unique<sim::view::ViewedRun>(sim::view::OpenRun(dir));
  }
  state.counters["trace_MiB"] = static_cast<double>(fs::file_size(run->trace)) / (1 << 20);
  state.counters["frames"] = static_cast<double>(run->index.LastFrame() + 1);
  // What the viewer keeps while it serves, and the most it held while indexing.
  state.counters["resident_MiB"] = StatusMiB("VmRSS") - residentBefore;
  state.counters["peak_MiB"] = StatusMiB("VmHWM") - residentBefore;
}

const sim::view::ViewedRun& Opened(const fs::path& dir) {
  static std::map<fs::path, std::unique_ptr<sim::view::ViewedRun>> runs;
  std::unique_ptr<sim::view::ViewedRun>& run = runs[dir];
  if (!run) {
    run = std::make_unique<sim::view::ViewedRun>(sim::view::OpenRun(dir));
  }
  return *run;
}

void SwitchFrame(benchmark::State& state, const fs::path& dir) {
  const sim::view::ViewedRun& run = Opened(dir);
  std::mt19937_64 random(7);
  std::size_t lines = 0;
  for (auto _ : state) {
    lines += sim::view::FrameLines(run, RandomFrame(random, run)).size();
  }
  state.counters["lines_per_frame"] =
      static_cast<double>(lines) / static_cast<double>(state.iterations());
}

void FindCall(benchmark::State& state, const fs::path& dir) {
  const sim::view::ViewedRun& run = Opened(dir);
  std::mt19937_64 random(7);
  for (auto _ : state) {
    // Called once, near the start: a search from anywhere walks most of the run.
    benchmark::DoNotOptimize(run.index.FindCall("GET_TEXTURE", RandomFrame(random, run),
                                                sim::view::Direction::Previous));
  }
}

void PictureOfLastFrame(benchmark::State& state, const fs::path& dir) {
  const sim::view::ViewedRun& run = Opened(dir);
  for (auto _ : state) {
    // A fresh cache each time: the replay itself.
    const sim::ScratchFolder scratch("halvenor-view-bench");
    sim::view::ReplayQueue queue;
    sim::view::FramePictures pictures(HALVENOR_SIM_PATH, *run.kit, scratch.path(), queue);
    benchmark::DoNotOptimize(pictures.Picture(run.index.LastFrame()));
  }
  state.counters["frame"] = static_cast<double>(run.index.LastFrame());
}

void Register(const fs::path& plain, const fs::path& compressed, const fs::path& long_run) {
  benchmark::RegisterBenchmark("view/index/plain", IndexTrace, plain)
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("view/index/zstd", IndexTrace, compressed)
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("view/switch_frame/plain", SwitchFrame, plain)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("view/switch_frame/zstd", SwitchFrame, compressed)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("view/find_call", FindCall, plain)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark("view/picture/last_frame", PictureOfLastFrame, long_run)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(5);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 4) {
    std::fprintf(stderr,
                 "usage: halvenor-view-bench RUN COMPRESSED_RUN PICTURE_RUN [benchmark options]\n");
    return 2;
  }
  try {
    Register(argv[1], argv[2], argv[3]);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "halvenor-view-bench: %s\n", error.what());
    return 2;
  }
}
