// Each native through its wrapper beside the same record filled by hand, both
// through the substitute host's entry with its recording off: apart, and in
// pairs within one benchmark.
#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/Answers.h"
#include "bench/CallPath.h"
#include "bench/CountingAllocator.h"
#include "sim/trace/TraceLines.h"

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

// The same with the host recording every call and handing it to a trace
// writer's buffer, as a run with its trace on does: once the buffer has grown
// to a line, a call should allocate nothing more.
template <typename Block>
void MeasureRecordedCalls(benchmark::State& state, Block block) {
  sim::Host& host = sim::Host::Instance();
  PrepareHostForCalls(host);
  sim::LineBuffer line;
  host.recording = true;
  host.onEvent = [&line](const sim::Event& event) {
    line.Clear();
    sim::AppendTraceLine(line, event);
  };
  block();
  AllocationCount before = Allocations();
  for (auto _ : state) {
    benchmark::DoNotOptimize(block());
  }
  AllocationCount after = Allocations();
  host.onEvent = nullptr;
  host.recording = false;
  state.counters["calls_per_iteration"] = callsPerBlock;
  state.counters["allocations_per_call"] =
      benchmark::Counter(static_cast<double>(after.total - before.total) / callsPerBlock,
                         benchmark::Counter::kAvgIterations);
}

// Both blocks in every iteration, timed apart, in turns of which goes first: the
// two sides share whatever the other work on the machine does to the timing,
// and the ratio of their times comes out of the same moments.
template <typename Wrapper, typename ByHand>
void MeasurePair(benchmark::State& state, Wrapper wrapper, ByHand byHand) {
  using Clock = std::chrono::steady_clock;
  PrepareHostForCalls(sim::Host::Instance());
  Clock::duration wrapperTime{};
  Clock::duration byHandTime{};
  auto timed = [](auto block, Clock::duration& total) {
    Clock::time_point start = Clock::now();
    benchmark::DoNotOptimize(block());
    total += Clock::now() - start;
  };
  bool wrapperFirst = true;
  for (auto _ : state) {
    if (wrapperFirst) {
      timed(wrapper, wrapperTime);
      timed(byHand, byHandTime);
    } else {
      timed(byHand, byHandTime);
      timed(wrapper, wrapperTime);
    }
    wrapperFirst = !wrapperFirst;
  }
  state.counters["time_ratio"] = std::chrono::duration<double>(wrapperTime).count() /
                                 std::chrono::duration<double>(byHandTime).count();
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

BENCHMARK_CAPTURE(MeasureRecordedCalls, TIMERA_recorded, TimeraBlockThroughWrapper)
    ->Name("TIMERA/wrapper_recorded");
BENCHMARK_CAPTURE(MeasureRecordedCalls, DRAW_RECT_recorded, Run<DrawRectBlockThroughWrapper>)
    ->Name("DRAW_RECT/wrapper_recorded");
BENCHMARK_CAPTURE(MeasureRecordedCalls, DRAW_SPRITE_recorded, Run<DrawSpriteBlockThroughWrapper>)
    ->Name("DRAW_SPRITE/wrapper_recorded");
BENCHMARK_CAPTURE(MeasureRecordedCalls, IS_AREA_OCCUPIED_recorded,
                  IsAreaOccupiedBlockThroughWrapper)
    ->Name("IS_AREA_OCCUPIED/wrapper_recorded");

BENCHMARK_CAPTURE(MeasurePair, TIMERA_paired, TimeraBlockThroughWrapper, TimeraBlockByHand)
    ->Name("TIMERA/paired");
BENCHMARK_CAPTURE(MeasurePair, DRAW_RECT_paired, Run<DrawRectBlockThroughWrapper>,
                  Run<DrawRectBlockByHand>)
    ->Name("DRAW_RECT/paired");
BENCHMARK_CAPTURE(MeasurePair, DRAW_SPRITE_paired, Run<DrawSpriteBlockThroughWrapper>,
                  Run<DrawSpriteBlockByHand>)
    ->Name("DRAW_SPRITE/paired");
BENCHMARK_CAPTURE(MeasurePair, IS_AREA_OCCUPIED_paired, IsAreaOccupiedBlockThroughWrapper,
                  IsAreaOccupiedBlockByHand)
    ->Name("IS_AREA_OCCUPIED/paired");

}  // namespace
