// Each native through its wrapper beside the same record filled by hand, both
// through the substitute host's entry with its recording off.
#include <benchmark/benchmark.h>

#include "bench/Answers.h"
#include "bench/CallPath.h"
#include "bench/CountingAllocator.h"

namespace {

// One iteration is a block of callsPerBlock calls.
template <typename Block>
void MeasureCalls(benchmark::State& state, Block block) {
  PrepareHostForCalls(sim::Host::Instance());
  AllocationCount before = Allocations();
  for (auto _ : state) {
    benchmark::DoNotOptimize(block());
  }
  AllocationCount after = Allocations();
  state.counters["calls_per_iteration"] = callsPerBlock;
  state.counters["allocations_per_call"] =
      benchmark::Counter(static_cast<double>(after.total - before.total) / callsPerBlock,
                         benchmark::Counter::kAvgIterations);
}

// A block that returns nothing still gives DoNotOptimize a value.
template <void (*block)()>
int Run() {
  block();
  return 0;
}

BENCHMARK_CAPTURE(MeasureCalls, TIMERA_wrapper, TimeraBlockThroughWrapper)->Name("TIMERA/wrapper");
BENCHMARK_CAPTURE(MeasureCalls, TIMERA_by_hand, TimeraBlockByHand)->Name("TIMERA/by_hand");
BENCHMARK_CAPTURE(MeasureCalls, DRAW_RECT_wrapper, Run<DrawRectBlockThroughWrapper>)
    ->Name("DRAW_RECT/wrapper");
BENCHMARK_CAPTURE(MeasureCalls, DRAW_RECT_by_hand, Run<DrawRectBlockByHand>)
    ->Name("DRAW_RECT/by_hand");
BENCHMARK_CAPTURE(MeasureCalls, DRAW_SPRITE_wrapper, Run<DrawSpriteBlockThroughWrapper>)
    ->Name("DRAW_SPRITE/wrapper");
BENCHMARK_CAPTURE(MeasureCalls, DRAW_SPRITE_by_hand, Run<DrawSpriteBlockByHand>)
    ->Name("DRAW_SPRITE/by_hand");
BENCHMARK_CAPTURE(MeasureCalls, IS_AREA_OCCUPIED_wrapper, IsAreaOccupiedBlockThroughWrapper)
    ->Name("IS_AREA_OCCUPIED/wrapper");
BENCHMARK_CAPTURE(MeasureCalls, IS_AREA_OCCUPIED_by_hand, IsAreaOccupiedBlockByHand)
    ->Name("IS_AREA_OCCUPIED/by_hand");

}  // namespace
