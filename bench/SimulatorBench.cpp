// The simulator on the demo scenario, as `halvenor-sim run` runs it: each
// iteration is the whole scenario, with the trace on or off and no pictures;
// apart, and both in every iteration of one benchmark.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>

#include "bench/DemoRun.h"

namespace {

using Clock = std::chrono::steady_clock;

void DemoScenario(benchmark::State& state, bool trace) {
  DemoRun demo(trace);
  for (auto _ : state) {
    demo.Run();
  }
  state.counters["frames"] = static_cast<double>(demo.Frames());
}

// The least a flushed trace costs on this disk: its bytes written to a new
// file in blocks of 1 MB and flushed, with nothing to encode.
class FlushedWrite {
 public:
  FlushedWrite(std::filesystem::path file, std::string bytes)
      : file_(std::move(file)), bytes_(std::move(bytes)) {}
  ~FlushedWrite() { std::filesystem::remove(file_); }
  FlushedWrite(const FlushedWrite&) = delete;
  FlushedWrite& operator=(const FlushedWrite&) = delete;

  void Run() const {
    constexpr std::size_t block = std::size_t{1} << 20;
    const int out = open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    bool written = out >= 0;
    for (std::size_t at = 0; written && at < bytes_.size(); at += block) {
      const std::size_t size = std::min(block, bytes_.size() - at);
      written = write(out, bytes_.data() + at, size) == static_cast<ssize_t>(size);
    }
    written = written && fsync(out) == 0;
    if (out >= 0) {
      close(out);
    }
    if (!written) {
      throw std::runtime_error("cannot write " + file_.string());
    }
  }

 private:
  std::filesystem::path file_;
  std::string bytes_;
};

std::string ReadAll(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// CPU time of the calling thread: the run's own, apart from the trace's threads.
double ThreadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

struct Timed {
  Clock::duration wall{};
  double threadCpuSeconds = 0;

  template <typename Run>
  void Add(const Run& run) {
    const Clock::time_point start = Clock::now();
    const double cpuStart = ThreadCpuSeconds();
    run();
    threadCpuSeconds += ThreadCpuSeconds() - cpuStart;
    wall += Clock::now() - start;
  }
  double Seconds() const { return std::chrono::duration<double>(wall).count(); }
};

// Both runs in every iteration, timed apart, in turns of which goes first, so
// that both meet the same load on the machine and their ratio comes out of the
// same moments. A flushed pair also times the flushed write of the trace's
// bytes alone: the floor the disk sets under the trace's cost. The run's
// thread's CPU time shows what the trace costs the run itself, whatever the
// machine's load does to the trace's own threads.
void DemoScenarioPaired(benchmark::State& state, sim::Durability durability) {
  DemoRun off(false, false, durability);
  DemoRun on(true, false, durability);
  on.Run();
  std::optional<FlushedWrite> floor;
  if (durability == sim::Durability::Flushed) {
    floor.emplace(on.TracePath().parent_path().parent_path() /
                      (on.TracePath().parent_path().filename().string() + "-floor"),
                  ReadAll(on.TracePath()));
  }
  Timed offTime;
  Timed onTime;
  Timed floorTime;
  bool offFirst = true;
  for (auto _ : state) {
    if (offFirst) {
      offTime.Add([&off] { off.Run(); });
      onTime.Add([&on] { on.Run(); });
    } else {
      onTime.Add([&on] { on.Run(); });
      offTime.Add([&off] { off.Run(); });
    }
    if (floor) {
      floorTime.Add([&floor] { floor->Run(); });
    }
    offFirst = !offFirst;
  }
  auto runs = static_cast<double>(state.iterations());
  auto frames = static_cast<double>(off.Frames());
  state.counters["frames"] = frames;
  state.counters["trace_off_frames_per_second"] = frames * runs / offTime.Seconds();
  state.counters["trace_on_frames_per_second"] = frames * runs / onTime.Seconds();
  state.counters["on_to_off_ratio"] = offTime.Seconds() / onTime.Seconds();
  state.counters["trace_off_thread_cpu_ms"] = offTime.threadCpuSeconds * 1e3 / runs;
  state.counters["trace_on_thread_cpu_ms"] = onTime.threadCpuSeconds * 1e3 / runs;
  if (floor) {
    state.counters["flushed_write_ms"] = floorTime.Seconds() * 1e3 / runs;
  }
}

BENCHMARK_CAPTURE(DemoScenario, trace_off, false)
    ->Name("simulator/demo_trace_off")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(DemoScenario, trace_on, true)
    ->Name("simulator/demo_trace_on")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(DemoScenarioPaired, flushed, sim::Durability::Flushed)
    ->Name("simulator/demo_paired")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK_CAPTURE(DemoScenarioPaired, unflushed, sim::Durability::Unflushed)
    ->Name("simulator/demo_paired_unflushed")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
