// Each native through its wrapper beside the same record filled by hand, both
// through the substitute host's entry with its recording off.
#include <benchmark/benchmark.h>

#include "bench/CallPath.h"
#include "bench/CountingAllocator.h"
#include "sim/host/Host.h"

namespace {

constexpr RectArgs rect{0.5f, 0.25f, 0.125f, 0.0625f, 200, 100, 50, 255};
constexpr SpriteArgs sprite{11, 0.5f, 0.5f, 0.00304f, 0.0047f, 0.0f, -1, -1, -1, 230};
constexpr BoxArgs box{9.8f, 19.8f, 0.8f, 10.2f, 20.2f, 1.2f};

void PrepareHost() {
  sim::Host& host = sim::Host::Instance();
  host.Reset();
  host.recording = false;
  host.Handle("TIMERA", [](sim::NativeCall& call) { call.Return(151); });
  host.Handle("IS_AREA_OCCUPIED", [](sim::NativeCall& call) { call.ReturnBool(false); });
}

template <typename Call>
void MeasureCalls(benchmark::State& state, Call call) {
  PrepareHost();
  AllocationCount before = Allocations();
  for (auto _ : state) {
    call();
  }
  AllocationCount after = Allocations();
  state.counters["allocations_per_call"] = benchmark::Counter(
      static_cast<double>(after.total - before.total), benchmark::Counter::kAvgIterations);
}

// clang-format off
BENCHMARK_CAPTURE(MeasureCalls, TIMERA/wrapper, [] { benchmark::DoNotOptimize(TimeraThroughWrapper()); });
BENCHMARK_CAPTURE(MeasureCalls, TIMERA/by_hand, [] { benchmark::DoNotOptimize(TimeraByHand()); });
BENCHMARK_CAPTURE(MeasureCalls, DRAW_RECT/wrapper, [] { DrawRectThroughWrapper(rect); });
BENCHMARK_CAPTURE(MeasureCalls, DRAW_RECT/by_hand, [] { DrawRectByHand(rect); });
BENCHMARK_CAPTURE(MeasureCalls, DRAW_SPRITE/wrapper, [] { DrawSpriteThroughWrapper(sprite); });
BENCHMARK_CAPTURE(MeasureCalls, DRAW_SPRITE/by_hand, [] { DrawSpriteByHand(sprite); });
BENCHMARK_CAPTURE(MeasureCalls, IS_AREA_OCCUPIED/wrapper, [] { benchmark::DoNotOptimize(IsAreaOccupiedThroughWrapper(box)); });
BENCHMARK_CAPTURE(MeasureCalls, IS_AREA_OCCUPIED/by_hand, [] { benchmark::DoNotOptimize(IsAreaOccupiedByHand(box)); });
// clang-format on

}  // namespace
