// halvenor-view-bench RUN COMPRESSED_RUN [benchmark options]: the viewer on
// big runs (bench/viewer.sh makes them): indexing a trace of gigabytes in one
// pass and what the index keeps resident, a second view of the same trace
// through the index kept beside it, switching to a frame (its events read
// from the trace), finding the next call of a native, and the pictures of an
// early and the last frame of the long run, beside their floors: drawing a
// picture, and running a frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>

#include "sim/render/FramePicture.h"
#include "sim/render/PngFile.h"
#include "sim/run/ScratchFolder.h"
#include "sim/run/SimulatedFrames.h"
#include "sim/view/FramePictures.h"
#include "sim/view/IndexFile.h"
#include "sim/view/ViewedRun.h"
#include "sim/world/ScenarioFile.h"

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

// The index file that a view keeps beside the trace, gone: the first view of a trace.
void RemoveKeptIndex(const fs::path& dir) {
  for (const char* trace : {"trace.jsonl", "trace.jsonl.zst"}) {
    fs::remove(sim::view::IndexFileOf(dir / trace));
  }
}

void IndexTrace(benchmark::State& state, const fs::path& dir) {
  const double residentBefore = StatusMiB("VmRSS");
  std::unique_ptr<sim::view::ViewedRun> run;
  for (auto _ : state) {
    state.PauseTiming();
    RemoveKeptIndex(dir);
    state.ResumeTiming();
    run = std::make_unique<sim::view::ViewedRun>(sim::view::OpenRun(dir));
  }
  state.counters["trace_MiB"] = static_cast<double>(fs::file_size(run->trace)) / (1 << 20);
  state.counters["frames"] = static_cast<double>(run->index.LastFrame() + 1);
  // What the viewer keeps while it serves, and the most it held while indexing.
  state.counters["resident_MiB"] = StatusMiB("VmRSS") - residentBefore;
  state.counters["peak_MiB"] = StatusMiB("VmHWM") - residentBefore;
}

// A second view of the same trace, which takes the index the first one kept.
void IndexKept(benchmark::State& state, const fs::path& dir) {
  sim::view::OpenRun(dir);
  for (auto _ : state) {
    benchmark::DoNotOptimize(sim::view::OpenRun(dir));
  }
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

// A viewer's replays of one run, as the viewer starts them.
struct Replays {
  explicit Replays(const sim::view::ViewedRun& run)
      : pictures(HALVENOR_SIM_PATH, *run.kit, scratch.path(), queue) {}

  const sim::ScratchFolder scratch{"halvenor-view-bench"};
  sim::view::ReplayQueue queue;
  sim::view::FramePictures pictures;
};

// The picture of a frame not drawn before, in a viewer that has made its
// checkpoints: the picture of the last frame but one, drawn first, waits for
// the last of them.
void ColdPicture(benchmark::State& state, const fs::path& dir, bool lastFrame) {
  const sim::view::ViewedRun& run = Opened(dir);
  const std::uint64_t frame = lastFrame ? run.index.LastFrame() : 10;
  for (auto _ : state) {
    state.PauseTiming();
    auto replays = std::make_unique<Replays>(run);
    replays->pictures.Picture(run.index.LastFrame() - 1);
    state.ResumeTiming();
    benchmark::DoNotOptimize(replays->pictures.Picture(frame));
    state.PauseTiming();
    replays.reset();
    state.ResumeTiming();
  }
  state.counters["frame"] = static_cast<double>(frame);
}

// A viewer's first picture, of the last frame: the replay process started, the
// plug-in loaded and the frames run up to the last checkpoint.
void FirstPicture(benchmark::State& state, const fs::path& dir) {
  const sim::view::ViewedRun& run = Opened(dir);
  for (auto _ : state) {
    Replays replays(run);
    benchmark::DoNotOptimize(replays.pictures.Picture(run.index.LastFrame()));
  }
}

// The run's frames in this process, from its kit, up to a busy frame.
struct KitFrames {
  explicit KitFrames(const sim::view::ViewedRun& run)
      : scenario(sim::LoadScenario(run.kit->scenario)),
        frames(scenario, run.kit->plugin, [](const sim::Event&) {}) {
    while (frames.NextFrame() < 30) {
      snapshot = frames.Run();
    }
  }
  ~KitFrames() { frames.Unload(); }
  KitFrames(const KitFrames&) = delete;
  KitFrames& operator=(const KitFrames&) = delete;

  const sim::Scenario scenario;
  sim::SimulatedFrames frames;
  sim::FrameSnapshot snapshot;
};

// The floor of a picture: drawing one frame and writing its PNG file.
void DrawPicture(benchmark::State& state, const fs::path& dir) {
  const KitFrames kit(Opened(dir));
  const sim::ScratchFolder scratch("halvenor-view-bench");
  const fs::path file = scratch.path() / "frame.png";
  for (auto _ : state) {
    sim::render::WritePng(file, sim::render::RenderFrame(kit.snapshot));
  }
  state.counters["png_bytes"] = static_cast<double>(fs::file_size(file));
}

// One frame of the run, as a worker runs it on from a checkpoint.
void RunFrame(benchmark::State& state, const fs::path& dir) {
  KitFrames kit(Opened(dir));
  for (auto _ : state) {
    benchmark::DoNotOptimize(kit.frames.Run());
  }
}

void Register(const fs::path& plain, const fs::path& compressed) {
  benchmark::RegisterBenchmark("view/index/plain", IndexTrace, plain)
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("view/index/zstd", IndexTrace, compressed)
      ->Iterations(1)
      ->Unit(benchmark::kSecond);
  benchmark::RegisterBenchmark("view/index_kept/plain", IndexKept, plain)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("view/index_kept/zstd", IndexKept, compressed)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("view/switch_frame/plain", SwitchFrame, plain)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("view/switch_frame/zstd", SwitchFrame, compressed)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("view/find_call", FindCall, plain)->Unit(benchmark::kMicrosecond);
  // The pictures of the long run, from its kit (the compressed run's: the trace plays no part).
  benchmark::RegisterBenchmark("view/picture/cold/frame_10", ColdPicture, compressed, false)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(10);
  benchmark::RegisterBenchmark("view/picture/cold/last_frame", ColdPicture, compressed, true)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(10);
  benchmark::RegisterBenchmark("view/picture/first/last_frame", FirstPicture, compressed)
      ->Unit(benchmark::kMillisecond)
      ->UseRealTime()
      ->Iterations(3);
  benchmark::RegisterBenchmark("view/picture/floor/draw", DrawPicture, compressed)
      ->Unit(benchmark::kMillisecond);
  benchmark::RegisterBenchmark("view/picture/floor/frame", RunFrame, compressed)
      ->Unit(benchmark::kMicrosecond)
      ->Iterations(2000);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: halvenor-view-bench RUN COMPRESSED_RUN [benchmark options]\n");
    return 2;
  }
  try {
    Register(argv[1], argv[2]);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "halvenor-view-bench: %s\n", error.what());
    return 2;
  }
}
