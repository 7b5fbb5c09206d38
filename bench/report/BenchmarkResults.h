// Figures of a Google Benchmark run written with --benchmark_format=json.
#pragma once

#include <filesystem>
#include <map>
#include <string>

struct BenchmarkFigure {
  double nanoseconds = 0;  // real time per iteration
  std::map<std::string, double> counters;
  double cpuNanoseconds = 0;  // the benchmark's thread's CPU time per iteration
};

struct BenchmarkResults {
  // By benchmark name; the median where the run was repeated.
  std::map<std::string, BenchmarkFigure> figures;
  std::string date;
  int cpus = 0;
  double loadAverage = 0;  // the first of the three the run saw

  // Throws std::runtime_error when `name` was not run.
  const BenchmarkFigure& Of(const std::string& name) const;
};

// Throws std::runtime_error when the file cannot be read or parsed.
BenchmarkResults ReadBenchmarkResults(const std::filesystem::path& path);
