// halvenor-bench: the Google Benchmark suite, or with `count WORKLOAD REPEATS`
// one fixed workload for callgrind.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>

#include "bench/Counted.h"

int main(int argc, char** argv) {
  try {
    if (argc >= 2 && std::string_view(argv[1]) == "count") {
      // The count is tested first, so argv[2] and argv[3] exist when read. A REPEATS that is no
      // number makes std::stoi throw, which ends in the handler below, also with status 2.
      if (argc != 4 || !RunCounted(argv[2], std::stoi(argv[3]), std::cout)) {
        std::fprintf(stderr, "usage: halvenor-bench count WORKLOAD REPEATS\n");
        return 2;
      }
      return 0;
    }
    benchmark::Initialize(&argc, argv);
    // Initialize has already taken out the flags it knows, so whatever remains is an error.
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
      return 2;
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "halvenor-bench: %s\n", error.what());
    return 2;
  }
}
