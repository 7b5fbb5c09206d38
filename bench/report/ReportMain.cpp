// halvenor-bench-report RESULTS OUTPUT: writes the measured tables of a
// `make bench` run into OUTPUT between its two markers, keeping what is
// written around them.
//
// RESULTS holds timings.json from the benchmarks and, for each counted
// workload such as frame/worst_case, frame/worst_case.callgrind and
// frame/worst_case.txt.
#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "bench/report/PerformanceReport.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view beginMarker = "<!-- measured by make bench: begin -->\n";
constexpr std::string_view endMarker = "<!-- measured by make bench: end -->\n";

MeasuredRun ReadMeasuredRun(const fs::path& directory) {
  MeasuredRun measured;
  measured.timings = ReadBenchmarkResults(directory / "timings.json");
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(directory)) {
    if (entry.path().extension() != ".callgrind") {
      continue;
    }
    fs::path workload = fs::relative(entry.path(), directory).replace_extension();
    measured.counted[workload.generic_string()] = {
        ReadCallgrindProfile(entry.path()),
        ReadCountedRun(fs::path(entry.path()).replace_extension(".txt"))};
  }
  return measured;
}

std::string ReadWhole(const fs::path& path) {
  std::ifstream file(path);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// The document with its measured part replaced; a new document is the
// measured part under a title.
std::string WithMeasured(const std::string& document, const std::string& tables) {
  std::string measured = std::string(beginMarker) + tables + std::string(endMarker);
  std::size_t begin = document.find(beginMarker);
  std::size_t end = document.find(endMarker);
  if (begin == std::string::npos || end == std::string::npos || end < begin) {
    return "# Performance\n\n" + measured;
  }
  return document.substr(0, begin) + measured + document.substr(end + endMarker.size());
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: halvenor-bench-report RESULTS OUTPUT\n");
    return 2;
  }
  try {
    std::string tables = WritePerformanceTables(ReadMeasuredRun(argv[1]));
    std::string document = WithMeasured(ReadWhole(argv[2]), tables);
    std::ofstream(argv[2]) << document;
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "halvenor-bench-report: %s\n", error.what());
    return 1;
  }
}
