// Pictures of the demo's frames as a run writes them: each drawn, encoded as a
// PNG, and both; beside them the floor of any picture (a canvas filled and read
// out once) and the earlier encoder (stb's, "sub" filter, level 4) on the same
// pictures; and the demo's run with and without its pictures, in turns.
#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STB_IMAGE_WRITE_STATIC
#include <stb/stb_image_write.h>

#include "bench/DemoRun.h"
#include "bench/DemoSnapshots.h"
#include "sim/render/FramePicture.h"
#include "sim/render/PngFile.h"

namespace {

using sim::render::Canvas;

const std::vector<sim::FrameSnapshot>& Snapshots() {
  static const std::vector<sim::FrameSnapshot> snapshots = DemoPictureSnapshots();
  return snapshots;
}

// Every tenth of the demo's pictures, drawn: a 1280x720 canvas is 11 MB.
const std::vector<Canvas>& Drawn() {
  static const std::vector<Canvas> drawn = [] {
    std::vector<Canvas> pictures;
    for (std::size_t i = 0; i < Snapshots().size(); i += 10) {
      pictures.push_back(sim::render::RenderFrame(Snapshots()[i]));
    }
    return pictures;
  }();
  return drawn;
}

void Draw(benchmark::State& state) {
  sim::render::RenderFrame(Snapshots().front());  // the tables a process builds once
  std::size_t next = 0;
  for (auto _ : state) {
    Canvas picture = sim::render::RenderFrame(Snapshots()[next]);
    benchmark::DoNotOptimize(picture);
    next = (next + 1) % Snapshots().size();
  }
}

// The least a picture costs: every pixel written once and read out once.
void CanvasFloor(benchmark::State& state) {
  std::vector<std::uint8_t> row(sim::render::frameWidth * 3);
  for (auto _ : state) {
    Canvas canvas(sim::render::frameWidth, sim::render::frameHeight, {90.0f, 120.0f, 150.0f});
    for (int y = 0; y < canvas.Height(); ++y) {
      canvas.RowBytes(y, row.data());
      benchmark::DoNotOptimize(row.data());
    }
  }
}

// Time per picture, and the mean size over every drawn picture, whatever the
// iterations visited.
template <typename Encode>
void Encoded(benchmark::State& state, Encode encode) {
  double bytes = 0;
  for (const Canvas& picture : Drawn()) {
    bytes += static_cast<double>(encode(picture));
  }
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(encode(Drawn()[next]));
    next = (next + 1) % Drawn().size();
  }
  state.counters["png_bytes"] = bytes / static_cast<double>(Drawn().size());
}

std::size_t EncodeWithZlib(const Canvas& picture) {
  return sim::render::EncodePng(picture).size();
}

void AppendSize(void* context, void*, int size) {
  *static_cast<std::size_t*>(context) += static_cast<std::size_t>(size);
}

std::size_t EncodeWithStb(const Canvas& picture) {
  stbi_write_force_png_filter = 1;
  stbi_write_png_compression_level = 4;
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(picture.Width()) * picture.Height() * 3);
  for (int y = 0; y < picture.Height(); ++y) {
    picture.RowBytes(y, bytes.data() + static_cast<std::size_t>(y) * picture.Width() * 3);
  }
  std::size_t size = 0;
  stbi_write_png_to_func(AppendSize, &size, picture.Width(), picture.Height(), 3, bytes.data(),
                         picture.Width() * 3);
  return size;
}

void Picture(benchmark::State& state) {
  sim::render::EncodePng(sim::render::RenderFrame(Snapshots().front()));
  std::size_t next = 0;
  for (auto _ : state) {
    std::vector<std::uint8_t> png =
        sim::render::EncodePng(sim::render::RenderFrame(Snapshots()[next]));
    benchmark::DoNotOptimize(png.data());
    next = (next + 1) % Snapshots().size();
  }
}

double ProcessSeconds() {
  timespec now{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

double WallSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + 1e-9 * static_cast<double>(now.tv_nsec);
}

// The demo as make demo runs it (trace on), with its pictures and without, in
// turns of which goes first: wall and CPU time (every thread's) of each.
void DemoWithAndWithoutPictures(benchmark::State& state) {
  DemoRun with(true, true);
  DemoRun without(true, false);
  struct Spent {
    double wall = 0;
    double cpu = 0;
  };
  Spent withSpent;
  Spent withoutSpent;
  auto timed = [](DemoRun& demo, Spent& spent) {
    const double wall = WallSeconds();
    const double cpu = ProcessSeconds();
    demo.Run();
    spent.cpu += ProcessSeconds() - cpu;
    spent.wall += WallSeconds() - wall;
  };
  // Across repetitions too, each of which may be a single iteration.
  static bool withFirst = true;
  for (auto _ : state) {
    if (withFirst) {
      timed(with, withSpent);
      timed(without, withoutSpent);
    } else {
      timed(without, withoutSpent);
      timed(with, withSpent);
    }
    withFirst = !withFirst;
  }
  const auto runs = static_cast<double>(state.iterations());
  state.counters["with_pictures_wall_ms"] = 1e3 * withSpent.wall / runs;
  state.counters["with_pictures_cpu_ms"] = 1e3 * withSpent.cpu / runs;
  state.counters["without_pictures_wall_ms"] = 1e3 * withoutSpent.wall / runs;
  state.counters["without_pictures_cpu_ms"] = 1e3 * withoutSpent.cpu / runs;
  state.counters["pictures"] = static_cast<double>(with.Pictures());
}

BENCHMARK(Draw)->Name("render/draw")->Unit(benchmark::kMillisecond);
BENCHMARK(CanvasFloor)->Name("render/canvas_floor")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encoded, zlib, EncodeWithZlib)->Name("render/png")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(Encoded, stb, EncodeWithStb)
    ->Name("render/png_earlier")
    ->Unit(benchmark::kMillisecond);
BENCHMARK(Picture)->Name("render/picture")->Unit(benchmark::kMillisecond);
BENCHMARK(DemoWithAndWithoutPictures)
    ->Name("render/demo_pictures_paired")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
