/*
 * Checks the two benchmark readers on small files, then the performance tables on a run built in
 * memory. The reader tests write a FixtureFile and compare what comes back. The report tests start
 * from a SmallRun, replace or remove a few of its figures, call WritePerformanceTables and search
 * the text for a row or verdict, or expect a throw. The run keeps its figures in maps keyed by
 * benchmark name, so a second Timing or Counted under a name overwrites the first. The tables are
 * text made at the call and must be written again after a change.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "bench/report/BenchmarkResults.h"
#include "bench/report/CallgrindProfile.h"
#include "bench/report/PerformanceReport.h"

namespace {

namespace fs = std::filesystem;

// A file of its own for each process and test, removed afterwards.
class FixtureFile {
 public:
  // current_test_info() is null outside a running test, so a fixture has to be built in a test
  // body. The name argument tells apart two fixtures of one test.
  FixtureFile(const std::string& name, const std::string& text)
      : path_(fs::temp_directory_path() /
              (std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + name)) {
    // The unnamed stream is flushed and closed when this statement ends; a reader opening the path
    // next sees the whole text.
    std::ofstream(path_) << text;
  }
  ~FixtureFile() { fs::remove(path_); }
  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// The plug-in's routine calls sincos in libm, the host's entry, and the
// program-counter thunk, which callgrind files under the host, the first
// object it saw one in; the host's entry calls the thunk as well.
constexpr const char* profileOfAFrame = R"(version: 1
creator: callgrind-3.19.0
positions: line
events: Ir
summary: 97

ob=(1) /build/bin/halvenor.so
fl=(1) overlay/AimReticle.cpp
fn=(1) DrawAimReticle()
10 50
cob=(2) /usr/lib/i386-linux-gnu/libm.so.6
cfn=(2) sincos
calls=1 0
10 20
cob=(3) /build/bin/libScriptHook.so
cfn=(3) NativeInvoke::SpeedyInvoke
calls=1 0
11 25
cob=(3)
cfn=(4) __x86.get_pc_thunk.bx
calls=1 0
12 2

ob=(2)
fl=(2) ???
fn=(2)
0 20

ob=(3)
fl=(3) sim/scripthook/Members-linux.cpp
fn=(3)
35 23
cfn=(4)
calls=1 0
35 2
fn=(4)
0 4
)";

TEST(CallgrindProfileTest, SplitsSelfCostsByObjectWithThunksBackWithTheirCallers) {
  FixtureFile file("frame.callgrind", profileOfAFrame);
  CallgrindProfile profile = ReadCallgrindProfile(file.path());
  // The self costs 50 + 20 + 23 + 4 make the summary; the cost after each calls line repeats what
  // the callee spent and is left out of the sum.
  EXPECT_EQ(profile.total, 97u);
  // 50 plus the 2 spent in the thunk on its behalf. The host gets 23 + 2, so the thunk's 4 is
  // split by caller though its block sits under ob=(3).
  EXPECT_EQ(profile.In("halvenor.so"), 52u);
  EXPECT_EQ(profile.In("libScriptHook.so"), 25u);
  EXPECT_EQ(profile.In("libm.so.6"), 20u);
}

TEST(CallgrindProfileTest, CountsRuntimeCallsForTheCallerButNotTheHostsWork) {
  FixtureFile file("frame.callgrind", profileOfAFrame);
  CallgrindProfile profile = ReadCallgrindProfile(file.path());
  // 52 of its own and 20 in libm; the 25 of the object named second are left out.
  EXPECT_EQ(profile.OnBehalfOf("halvenor.so", "libScriptHook.so"), 72u);
}

TEST(CallgrindProfileTest, RejectsAProfileWhoseCostsMissItsTotal) {
  std::string text = profileOfAFrame;
  text.replace(text.find("summary: 97"), 11, "summary: 98");
  FixtureFile file("short.callgrind", text);
  EXPECT_THROW(ReadCallgrindProfile(file.path()), std::runtime_error);
  EXPECT_THROW(ReadCallgrindProfile(file.path().string() + ".missing"), std::runtime_error);
}

// Two repetitions of one benchmark with their aggregates, as the library
// writes them; the spread of a counter that is zero in both is a bare nan.
constexpr const char* repeatedRun = R"({
  "context": {"date": "2026-12-31T05:00:00+00:00", "num_cpus": 15, "load_avg": [7.5, 3.0, 1.0]},
  "benchmarks": [
    {"name": "wait/fiber", "run_name": "wait/fiber", "run_type": "iteration",
     "repetitions": 2, "repetition_index": 0, "iterations": 100,
     "real_time": 1.0, "cpu_time": 1.0, "time_unit": "us", "allocations": 0},
    {"name": "wait/fiber", "run_name": "wait/fiber", "run_type": "iteration",
     "repetitions": 2, "repetition_index": 1, "iterations": 100,
     "real_time": 3.0, "cpu_time": 3.0, "time_unit": "us", "allocations": 0},
    {"name": "wait/fiber_median", "run_name": "wait/fiber", "run_type": "aggregate",
     "aggregate_name": "median", "iterations": 2,
     "real_time": 2.0, "cpu_time": 1.5, "time_unit": "us", "allocations": 0},
    {"name": "wait/fiber_cv", "run_name": "wait/fiber", "run_type": "aggregate",
     "aggregate_name": "cv", "aggregate_unit": "percentage", "iterations": 2,
     "real_time": 0.5, "cpu_time": 0.5, "time_unit": "us", "allocations": -nan}
  ]
})";

TEST(BenchmarkResultsTest, TakesTheMedianOfRepetitionsInNanoseconds) {
  FixtureFile file("timings.json", repeatedRun);
  BenchmarkResults results = ReadBenchmarkResults(file.path());
  // 2.0 us from the median entry, times 1000. Its cpu_time is 1.5, so a reader that swapped the
  // two fields would fail here.
  EXPECT_DOUBLE_EQ(results.Of("wait/fiber").nanoseconds, 2000.0);
  EXPECT_DOUBLE_EQ(results.Of("wait/fiber").cpuNanoseconds, 1500.0);
  // Getting this far also means that the bare -nan in the cv entry, which is not valid JSON, did
  // not stop the reader.
  EXPECT_DOUBLE_EQ(results.Of("wait/fiber").counters.at("allocations"), 0.0);
  EXPECT_EQ(results.cpus, 15);
  EXPECT_DOUBLE_EQ(results.loadAverage, 7.5);
  EXPECT_THROW(results.Of("wait/ucontext"), std::runtime_error);
}

TEST(BenchmarkResultsTest, RefusesABenchmarkThatFailed) {
  std::string text = repeatedRun;
  // The 27 characters of the match are put back with the flag after them, in the median entry
  // only; the two iterations stay as they were.
  text.replace(text.find(R"("aggregate_name": "median",)"), 27,
               R"("aggregate_name": "median", "error_occurred": true,)");
  FixtureFile file("failed.json", text);
  EXPECT_THROW(ReadBenchmarkResults(file.path()), std::runtime_error);
}

// A whole run in memory, every figure chosen so that the tables' arithmetic can
// be followed by hand. Filled by hand, a record costs its caller 10 + 1 × slots
// instructions, 1.04 times that with the copy-back test; through its wrapper
// 1.05 times that; a frame's plug-in side 70 and its host's 900. The demo runs
// at 240 000 frames a second without its trace and 96 000 with it, in which it
// writes 1 000 lines for 1 400 000 instructions more.
class SmallRun {
 public:
  SmallRun() {
    // The first entry spells out std::pair to give the list its element type, which the bare
    // braces after it then take. By hand the four cost 10, 18, 20 and 21.
    for (auto [native, slots] : {std::pair{"TIMERA", 0},
                                 {"DRAW_RECT", 8},
                                 {"DRAW_SPRITE", 10},
                                 {"IS_AREA_OCCUPIED", 11}}) {
      CallerCosts(native, 1.05 * (10 + slots), 10 + slots);
      Timing(std::string(native) + "/paired", 0, {{"time_ratio", 1.02}});
    }
    // 17 and 12 lie on the same line of 10 + slots, at 7 and 2 slots, and so leave its start and
    // slope unchanged.
    CountedCalls("GET_CLOSEST_CHAR/by_hand", 17);
    CountedCalls("IS_PLAYER_FREE_AIMING_AT_CHAR/by_hand", 12);
    for (const char* kind : {"frame/overlay_off_idle", "frame/overlay_on", "frame/worst_case"}) {
      Timing(kind, 1000, {{"allocations_per_frame", 3}, {"plugin_allocations", 0}});
      CountedFrame(kind, 70);
    }
    Timing("wait/host", 150, {});
    Timing("wait/fiber", 10, {});
    Timing("wait/ucontext", 500, {});
    Counted("wait/host", {{"/lib/libboost_context.so.1.74.0", 46}, {"/bin/libScriptHook.so", 800}});
    // 2400 frames in 10 ms are 240 000 a second. The 400 ms of the next entry would make 6 000 and
    // a ratio of 0.025, so a verdict that shows 0.400 comes from the paired entry below.
    Timing("simulator/demo_trace_off/real_time", 10e6, {{"frames", 2400}});
    Timing("simulator/demo_trace_on/real_time", 400e6, {{"frames", 2400}});
    // 2400 frames take 10 ms at 240 000 a second and 25 ms at 96 000, which makes the 35 ms of the
    // pair.
    Timing("simulator/demo_paired/real_time", 35e6,
           {{"frames", 2400},
            {"trace_off_frames_per_second", 240000},
            {"trace_on_frames_per_second", 96000},
            {"on_to_off_ratio", 0.4},
            {"trace_off_thread_cpu_ms", 9.5},
            {"trace_on_thread_cpu_ms", 12.0},
            {"flushed_write_ms", 31.5}});
    Timing("simulator/demo_paired_unflushed/real_time", 30e6,
           {{"frames", 2400},
            {"trace_off_frames_per_second", 300000},
            {"trace_on_frames_per_second", 240000},
            {"on_to_off_ratio", 0.8},
            {"trace_off_thread_cpu_ms", 8.0},
            {"trace_on_thread_cpu_ms", 11.0}});
    TraceRuns(1000000, 2400000, 1000);
    // 60 a step, of which the three records by hand are 21 + 17 + 12.
    Counted("march/by_hand", {{"/bin/libhalvenor_hand_march.so", 60}}).run.check = "ok";
    // A picture drawn in 4 ms and encoded in 2, in 400 000 bytes where the
    // earlier encoder took 300 000; the demo 900 ms of CPU with its pictures.
    CpuTiming("render/draw", 4e6, {});
    CpuTiming("render/canvas_floor", 1e6, {});
    CpuTiming("render/png", 2e6, {{"png_bytes", 400000}});
    CpuTiming("render/png_earlier", 20e6, {{"png_bytes", 300000}});
    CpuTiming("render/picture", 6e6, {});
    Counted("render/picture", {{"/bin/halvenor-bench", 5e7}});
    DemoWithPictures(900);
  }

  // Stores one value as both nanoseconds and cpuNanoseconds, so a table shows the same number
  // whichever it reads. Timing gives no CPU time and leaves it at its default.
  void CpuTiming(const std::string& name, double cpuNanoseconds,
                 std::map<std::string, double> counters) {
    run_.timings.figures[name] = {cpuNanoseconds, std::move(counters), cpuNanoseconds};
  }

  // The entry's own time is 0 because the milliseconds are in the counters. Only the CPU time with
  // pictures can be varied, the figure that the limit of 1000 ms is set on.
  void DemoWithPictures(double cpuMs) {
    Timing("render/demo_pictures_paired/real_time", 0,
           {{"with_pictures_wall_ms", 300},
            {"with_pictures_cpu_ms", cpuMs},
            {"without_pictures_wall_ms", 50},
            {"without_pictures_cpu_ms", 60},
            {"pictures", 80}});
  }

  // Takes the instructions a call costs the caller alone; CountedCalls adds the host's 300.
  // Wrapper and by hand get equal timings, 6400 / 64 = 100 ns a call, hence the "apart 1.000" in
  // the verdicts. The native's /paired entry is not touched.
  void CallerCosts(const std::string& native, double wrapper, double byHand) {
    Timing(native + "/wrapper", 6400, {{"calls_per_iteration", 64}, {"allocations_per_call", 0}});
    Timing(native + "/wrapper_recorded", 6400,
           {{"calls_per_iteration", 64}, {"allocations_per_call", 0}});
    Timing(native + "/by_hand", 6400, {{"calls_per_iteration", 64}, {"allocations_per_call", 0}});
    CountedCalls(native + "/wrapper", wrapper);
    CountedCalls(native + "/by_hand", byHand);
    CountedCalls(native + "/by_hand_tested", 1.04 * byHand);
  }

  // Per run of the demo, trace off and on, and the lines the trace has.
  void TraceRuns(double off, double on, long long lines) {
    Counted("trace/demo_off", {{"/bin/halvenor-bench", off}});
    // The line count covers all 100 repeats, as the instruction totals do, so a single run comes
    // back to the number passed in.
    Counted("trace/demo_on", {{"/bin/halvenor-bench", on}}).run.lines = 100 * lines;
  }

  // Each kind of frame: one IS_AREA_OCCUPIED and one native measured nowhere, with 4 slots.
  void CountedFrame(const std::string& name, double plugin) {
    CountedWorkload& frame =
        Counted(name, {{"/bin/halvenor.so", plugin}, {"/bin/libScriptHook.so", 900}});
    frame.run.check = "ok";
    frame.run.records = {{"IS_AREA_OCCUPIED", 11}, {"SET_CAM_POS", 4}};
  }

  // Replaces the whole figure, counters included, so an override has to list every counter the
  // tables still need.
  void Timing(const std::string& name, double nanoseconds, std::map<std::string, double> counters) {
    run_.timings.figures[name] = {nanoseconds, std::move(counters)};
  }

  // Per repeat, from 100 repeats.
  CountedWorkload& Counted(const std::string& name,
                           std::map<std::string, double> perRepeatByObject) {
    CountedWorkload& workload = run_.counted[name];
    // Drops the check, records and lines of an earlier count under this name, so a caller that
    // needs them sets them again through the returned reference. Without this the loop below would
    // add to the old total.
    workload = {};
    workload.run.repeats = 100;
    for (const auto& [object, instructions] : perRepeatByObject) {
      // Totals are whole numbers: 1.05 × 21 = 22.05 a repeat is kept as 2205 over 100 repeats.
      // Rounding matters, since a product such as 22.05 × 100 may come out just below 2205 and
      // would be cut to 2204.
      auto total = static_cast<std::uint64_t>(std::llround(instructions * 100));
      workload.profile.instructionsByObject[object] = total;
      workload.profile.total += total;
    }
    return workload;
  }

  // The host costs 300 whichever way the record is filled, so ratios that include it stay near 1
  // and the caller's share is what tells the ways apart.
  void CountedCalls(const std::string& name, double caller) {
    Counted(name, {{"/bin/halvenor-bench", caller}, {"/bin/libScriptHook.so", 300}});
  }

  MeasuredRun& run() { return run_; }

 private:
  MeasuredRun run_;
};

// Plain substring search: spacing, decimals and the asterisks around a missed verdict have to
// match exactly.
bool Says(const std::string& tables, const std::string& text) {
  return tables.find(text) != std::string::npos;
}

TEST(PerformanceReportTest, JudgesEachCallPathRatioAgainstItsLimit) {
  struct Case {
    double wrapperCaller;
    double pairedRatio;
    std::string verdict;
  };
  // TIMERA by hand is 10 instructions of the caller's and 300 of the host's.
  for (const Case& c : std::vector<Case>{
           {10.5, 1.02,
            "time, paired 1.020 met (apart 1.000); caller instructions 1.050 met; "
            "instructions with host 1.002 met |"},
           {12.0, 1.02,
            "time, paired 1.020 met (apart 1.000); caller instructions 1.200 "
            "**missed**; instructions with host 1.006 met |"},
           {10.0, 1.15,
            "time, paired 1.150 **missed** (apart 1.000); caller instructions 1.000 "
            "met; instructions with host 1.000 met |"},
           {11.0, 1.10,
            "time, paired 1.100 met (apart 1.000); caller instructions 1.100 met; "
            "instructions with host 1.003 met |"},
       }) {
    SmallRun small;
    // 10.5 / 10 = 1.050, and with the host's 300 on both sides 310.5 / 310 = 1.002. The last case
    // puts both ratios at 1.10 and is met, so the limit itself still passes.
    small.CallerCosts("TIMERA", c.wrapperCaller, 10);
    small.Timing("TIMERA/paired", 0, {{"time_ratio", c.pairedRatio}});
    std::string tables = WritePerformanceTables(small.run());
    EXPECT_TRUE(Says(tables, "| TIMERA through its wrapper at most 1.10 × by hand | " + c.verdict))
        << c.verdict << "\n"
        << tables;
  }
}

TEST(PerformanceReportTest, CountsUnmeasuredRecordsOnTheLineThroughTheMeasuredOnes) {
  SmallRun small;
  std::string tables = WritePerformanceTables(small.run());
  // IS_AREA_OCCUPIED measured at 21, SET_CAM_POS on the line at 10 + 4: 35 in all.
  EXPECT_TRUE(Says(tables, "the line through the six: 10.0 + 1.00 × slots")) << tables;
  EXPECT_TRUE(Says(tables, "| 70 | 35 | 2.00 | 1.2 |")) << tables;
  // The march by hand does 60 - 50 = 10 a step beyond its records, for the frame's one probe.
  EXPECT_TRUE(Says(tables, "| 70 | 45 | 1.56 |")) << tables;
  // 35 + 10 = 45 and 70 / 45 = 1.56. The verdict is on the 2.00; the 1.56 is only shown beside it.
  EXPECT_TRUE(Says(tables,
                   "records filled by hand | 2.00, **missed** (against the same march "
                   "written by hand 1.56)"))
      << tables;

  // Only the worst_case frame is made cheaper, so that is the frame this verdict reads: 40 / 35 =
  // 1.14.
  small.CountedFrame("frame/worst_case", 40);
  tables = WritePerformanceTables(small.run());
  EXPECT_TRUE(Says(tables, "records filled by hand | 1.14, met")) << tables;
}

TEST(PerformanceReportTest, JudgesTheFiberAgainstUcontextFromTheSameRun) {
  SmallRun small;
  EXPECT_TRUE(Says(WritePerformanceTables(small.run()), "| 50.0 ×, met |"));
  // 90 / 10 = 9.0, where the fixture has 500 / 10 = 50.0. The fiber's own time does not move, so
  // the verdict rests on the ratio.
  small.Timing("wait/ucontext", 90, {});
  EXPECT_TRUE(Says(WritePerformanceTables(small.run()), "| 9.0 ×, **missed** |"));
}

TEST(PerformanceReportTest, ReportsAnAllocationFromThePluginAsMissed) {
  SmallRun small;
  // Of the 4 allocations 1 is the plug-in's, and that 1 is what the verdict reports;
  // overlay_off_idle keeps its own 0.
  small.Timing("frame/overlay_on", 1000, {{"allocations_per_frame", 4}, {"plugin_allocations", 1}});
  std::string tables = WritePerformanceTables(small.run());
  EXPECT_TRUE(Says(tables, "overlay_on frames | 1 allocations made from plug-in code, **missed**"));
  EXPECT_TRUE(Says(tables, "overlay_off_idle frames | 0 allocations made from plug-in code, met"));
}

TEST(PerformanceReportTest, JudgesEachWrapperAgainstTheHandFilledRecordWithItsCopyBackTest) {
  struct Case {
    double tested;  // TIMERA's caller instructions by hand with the test; its wrapper's are 10.5
    std::string verdict;
  };
  for (const Case& c : std::vector<Case>{
           {10.4, "1.010 met |"}, {10.0, "1.050 **missed** |"}, {10.5, "1.000 met |"}}) {
    SmallRun small;
    // Overwrites the fixture's count with the test, 1.04 × 10 = 10.4. The wrapper stays at 10.5:
    // 10.5 / 10.4 = 1.010 is within 1.02, 10.5 / 10.0 = 1.050 is not.
    small.CountedCalls("TIMERA/by_hand_tested", c.tested);
    std::string tables = WritePerformanceTables(small.run());
    EXPECT_TRUE(Says(tables,
                     "| TIMERA caller instructions at most 1.02 × by hand with the "
                     "copy-back test | " +
                         c.verdict))
        << c.tested << "\n"
        << tables;
  }
}

TEST(PerformanceReportTest, CountsTheTracesInstructionsPerLineFromTwoWholeRuns) {
  SmallRun small;
  std::string tables = WritePerformanceTables(small.run());
  EXPECT_TRUE(Says(tables, "| 1000000 | 2400000 | 1000 | 1400 |")) << tables;
  EXPECT_TRUE(Says(tables, "| instructions per trace line at most 1500 | 1400, met |")) << tables;
  // 1 600 000 instructions more over the same 1000 lines.
  small.TraceRuns(1000000, 2600000, 1000);
  EXPECT_TRUE(Says(WritePerformanceTables(small.run()),
                   "| instructions per trace line at most 1500 | 1600, **missed** |"));
}

TEST(PerformanceReportTest, JudgesTheTraceFromRunsMeasuredInTheSameRun) {
  SmallRun small;
  std::string tables = WritePerformanceTables(small.run());
  EXPECT_TRUE(Says(tables, "| on in the same run, flushed | 25.0 | 2400 | 96000 |")) << tables;
  EXPECT_TRUE(Says(tables, "| on in the same run, not flushed | 10.0 | 2400 | 240000 |")) << tables;
  EXPECT_TRUE(Says(tables, "0.400 × its frames per second with the trace off")) << tables;
  EXPECT_TRUE(Says(tables, "(0.800 × with the output not flushed")) << tables;
  // The run's thread's CPU time beside the disk's floor.
  EXPECT_TRUE(Says(tables, "| flushed | 9.5 | 12.0 | 31.5 |")) << tables;
  EXPECT_TRUE(Says(tables, "| not flushed | 8.0 | 11.0 | |")) << tables;
  EXPECT_TRUE(Says(tables, "with it off, in the same run | 0.400 ×, **missed** |")) << tables;
  // The whole entry is written again because Timing drops the old counters. The ratio is a counter
  // of its own and has to agree with the speeds: 144 000 / 240 000 = 0.6.
  small.Timing("simulator/demo_paired/real_time", 35e6,
               {{"frames", 2400},
                {"trace_off_frames_per_second", 240000},
                {"trace_on_frames_per_second", 144000},
                {"on_to_off_ratio", 0.6},
                {"trace_off_thread_cpu_ms", 9.5},
                {"trace_on_thread_cpu_ms", 12.0},
                {"flushed_write_ms", 31.5}});
  EXPECT_TRUE(
      Says(WritePerformanceTables(small.run()), "with it off, in the same run | 0.600 ×, met |"));
}

TEST(PerformanceReportTest, JudgesTheHostsAllocationsWithRecordingOffAndOn) {
  SmallRun small;
  std::string tables = WritePerformanceTables(small.run());
  EXPECT_TRUE(Says(tables, "recording off | at most 0.00 a call, met |")) << tables;
  EXPECT_TRUE(Says(tables, "trace writer's buffer | at most 0.00 a call, met |")) << tables;
  // One native of the four is enough to miss, as the verdict gives the largest figure. The counter
  // is per call already and is not divided by the 64 calls.
  small.Timing("DRAW_RECT/wrapper_recorded", 6400,
               {{"calls_per_iteration", 64}, {"allocations_per_call", 1}});
  tables = WritePerformanceTables(small.run());
  EXPECT_TRUE(Says(tables, "| DRAW_RECT | 0.00 | 1.00 |")) << tables;
  EXPECT_TRUE(Says(tables, "trace writer's buffer | at most 1.00 a call, **missed** |")) << tables;
}

TEST(PerformanceReportTest, JudgesTheHostsInstructionsInAnOverlayFrame) {
  SmallRun small;
  EXPECT_TRUE(Says(WritePerformanceTables(small.run()),
                   "| host instructions in an overlay_on frame at most 5000 | 900, met |"));
  // Counted empties the workload, so the ok is set again below. The records stay empty, as the
  // host's 5200 does not depend on them.
  CountedWorkload& frame = small.Counted(
      "frame/overlay_on", {{"/bin/halvenor.so", 70}, {"/bin/libScriptHook.so", 5200}});
  frame.run.check = "ok";
  EXPECT_TRUE(Says(WritePerformanceTables(small.run()),
                   "| host instructions in an overlay_on frame at most 5000 | 5200, **missed** |"));
}

TEST(PerformanceReportTest, JudgesThePicturesAgainstTheirTargets) {
  SmallRun small;
  std::string tables = WritePerformanceTables(small.run());
  EXPECT_TRUE(Says(tables, "| 4.00 | 1.00 | 2.00 | 400000 | 20.00 | 300000 | 6.00 | 50000000 |"))
      << tables;
  EXPECT_TRUE(Says(tables, "| with pictures | 300.0 | 900.0 |")) << tables;
  struct Case {
    double pictureMs;
    double pngBytes;
    double demoCpuMs;
    std::vector<std::string> verdicts;
  };
  for (const Case& c : std::vector<Case>{
           {6,
            400000,
            900,
            {"at most 10 ms (goal 5 ms) | 6.00 ms, met, goal missed |",
             "with its pictures at most 1000 ms of CPU | 900 ms, met |",
             "the earlier encoder's | 1.333 ×, met |"}},
           {4.5,
            460000,
            1000,
            {"| 4.50 ms, met, goal met |", "| 1000 ms, met |", "| 1.533 ×, **missed** |"}},
           {10.5,
            300000,
            1100,
            {"| 10.50 ms, **missed**, goal missed |", "| 1100 ms, **missed** |",
             "| 1.000 ×, met |"}},
       }) {
    // One run serves all the cases, since these three calls replace every figure that varies. The
    // second case shows that exactly 1000 ms is still met, while 460 000 / 300 000 = 1.533 is too
    // large.
    small.CpuTiming("render/picture", c.pictureMs * 1e6, {});
    small.CpuTiming("render/png", 2e6, {{"png_bytes", c.pngBytes}});
    small.DemoWithPictures(c.demoCpuMs);
    tables = WritePerformanceTables(small.run());
    for (const std::string& verdict : c.verdicts) {
      EXPECT_TRUE(Says(tables, verdict)) << verdict << "\n" << tables;
    }
  }
}

TEST(PerformanceReportTest, RefusesFiguresThatAreMissingOrOfTheWrongWork) {
  // Each block spoils one entry of a fresh run, so the throw can come from that entry alone. Here
  // the counts are all present and only the check is not ok.
  SmallRun wrongFrame;
  wrongFrame.run().counted["frame/worst_case"].run.check = "IS_AREA_OCCUPIED called 0 times";
  EXPECT_THROW(WritePerformanceTables(wrongFrame.run()), std::runtime_error);

  SmallRun shortMarch;
  shortMarch.run().counted["march/by_hand"].run.check = "the march did not take all its steps";
  EXPECT_THROW(WritePerformanceTables(shortMarch.run()), std::runtime_error);

  SmallRun noProbeBaseline;
  // Its 17 is part of what the march by hand spends on records, 21 + 17 + 12 = 50.
  noProbeBaseline.run().counted.erase("GET_CLOSEST_CHAR/by_hand");
  EXPECT_THROW(WritePerformanceTables(noProbeBaseline.run()), std::runtime_error);

  SmallRun noPairs;
  noPairs.run().timings.figures.erase("DRAW_SPRITE/paired");
  EXPECT_THROW(WritePerformanceTables(noPairs.run()), std::runtime_error);

  SmallRun noLines;
  // Zero lines would leave nothing to divide the trace's instructions by.
  noLines.run().counted["trace/demo_on"].run.lines = 0;
  EXPECT_THROW(WritePerformanceTables(noLines.run()), std::runtime_error);

  SmallRun noTestedBaseline;
  // The plain by_hand count is still there and is not taken in its place.
  noTestedBaseline.run().counted.erase("IS_AREA_OCCUPIED/by_hand_tested");
  EXPECT_THROW(WritePerformanceTables(noTestedBaseline.run()), std::runtime_error);

  SmallRun noSameRun;
  // demo_trace_off and demo_trace_on remain, but timings from separate benchmarks do not stand in
  // for the paired one.
  noSameRun.run().timings.figures.erase("simulator/demo_paired/real_time");
  EXPECT_THROW(WritePerformanceTables(noSameRun.run()), std::runtime_error);

  SmallRun noEarlierEncoder;
  noEarlierEncoder.run().timings.figures.erase("render/png_earlier");
  EXPECT_THROW(WritePerformanceTables(noEarlierEncoder.run()), std::runtime_error);
}

}  // namespace
