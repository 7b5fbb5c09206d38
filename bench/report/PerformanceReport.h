// The figures of one `make bench` run as the tables of docs/performance.md.
#pragma once

#include <map>
#include <string>

#include "bench/report/BenchmarkResults.h"
#include "bench/report/CallgrindProfile.h"
#include "bench/report/CountedRun.h"

struct CountedWorkload {
  CallgrindProfile profile;
  CountedRun run;
};

struct MeasuredRun {
  BenchmarkResults timings;
  std::map<std::string, CountedWorkload> counted;  // by workload name
};

// Throws std::runtime_error when a figure the tables need is missing.
std::string WritePerformanceTables(const MeasuredRun& measured);
