/*
 * Checks the readers of callgrind profiles and of benchmark JSON against small inputs whose
 * results can be worked out by hand. Each test writes its text to a FixtureFile, passes the path
 * to a reader and compares the figures that come back, or expects std::runtime_error. The spoiled
 * inputs are the good text with one field edited, so that field alone can cause the throw.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>

#include "bench/report/BenchmarkResults.h"
#include "bench/report/CallgrindProfile.h"

namespace {

namespace fs = std::filesystem;

// A file of its own for each process and test, removed afterwards.
class FixtureFile {
 public:
  // Takes the running test's name from GoogleTest, which has one only while a test runs, so build
  // it inside a test body. Two fixtures in one test need different names.
  FixtureFile(const std::string& name, const std::string& text)
      : path_(fs::temp_directory_path() /
              (std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + name)) {
    // The temporary stream closes at the end of this statement, so the text is written out before
    // a reader opens the path.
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
fl=(3) sim/host/ScriptHook.cpp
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
  EXPECT_EQ(profile.total, 97u);
  // 50 of its own and the 2 its thunk call cost; the 20 and 25 after its other calls lines belong
  // to the callees. The host likewise gets 23 + 2, and the thunk's own 4 is not counted again.
  EXPECT_EQ(profile.In("halvenor.so"), 52u);
  EXPECT_EQ(profile.In("libScriptHook.so"), 25u);
  EXPECT_EQ(profile.In("libm.so.6"), 20u);
}

TEST(CallgrindProfileTest, CountsRuntimeCallsForTheCallerButNotTheHostsWork) {
  FixtureFile file("frame.callgrind", profileOfAFrame);
  CallgrindProfile profile = ReadCallgrindProfile(file.path());
  // The plug-in's 52 and the 20 of the sincos it called; the host's 25 stay out.
  EXPECT_EQ(profile.OnBehalfOf("halvenor.so", "libScriptHook.so"), 72u);
}

TEST(CallgrindProfileTest, RejectsAProfileWhoseCostsMissItsTotal) {
  std::string text = profileOfAFrame;
  // The costs still add up to 97, one short of the edited summary.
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
     "real_time": 2.0, "cpu_time": 2.0, "time_unit": "us", "allocations": 0},
    {"name": "wait/fiber_cv", "run_name": "wait/fiber", "run_type": "aggregate",
     "aggregate_name": "cv", "aggregate_unit": "percentage", "iterations": 2,
     "real_time": 0.5, "cpu_time": 0.5, "time_unit": "us", "allocations": -nan}
  ]
})";

TEST(BenchmarkResultsTest, TakesTheMedianOfRepetitionsInNanoseconds) {
  FixtureFile file("timings.json", repeatedRun);
  BenchmarkResults results = ReadBenchmarkResults(file.path());
  // The median entry's real_time of 2.0 us, found under its run_name, not under wait/fiber_median.
  EXPECT_DOUBLE_EQ(results.Of("wait/fiber").nanoseconds, 2000.0);
  EXPECT_DOUBLE_EQ(results.Of("wait/fiber").counters.at("allocations"), 0.0);
  EXPECT_EQ(results.cpus, 15);
  EXPECT_DOUBLE_EQ(results.loadAverage, 7.5);
  EXPECT_THROW(results.Of("wait/ucontext"), std::runtime_error);
}

TEST(BenchmarkResultsTest, RefusesABenchmarkThatFailed) {
  std::string text = repeatedRun;
  // 27 is the length of the replaced text, so the entry gains a flag and loses nothing.
  text.replace(text.find(R"("aggregate_name": "median",)"), 27,
               R"("aggregate_name": "median", "error_occurred": true,)");
  FixtureFile file("failed.json", text);
  EXPECT_THROW(ReadBenchmarkResults(file.path()), std::runtime_error);
}

}  // namespace
