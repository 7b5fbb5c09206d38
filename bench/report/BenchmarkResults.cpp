/*
 * Reads a Google Benchmark JSON report into one figure per benchmark name. The text is first made
 * valid JSON, then each entry worth keeping goes through FigureOf, which converts its times to
 * nanoseconds and collects its user counters. Lookups through Of throw on a miss instead of
 * returning an empty figure.
 */
#include "bench/report/BenchmarkResults.h"

#include <fstream>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>

namespace {

using nlohmann::json;

// Gives the factor that turns a time in this unit into nanoseconds: 2.5 us becomes 2500.
double NanosecondsPer(const std::string& unit) {
  if (unit == "ns")
    return 1;
  if (unit == "us")
    return 1e3;
  if (unit == "ms")
    return 1e6;
  if (unit == "s")
    return 1e9;
  throw std::runtime_error("unknown time unit " + unit);
}

// Everything in a benchmark's entry that is not one of the library's own keys
// is a user counter.
const std::set<std::string>& OwnKeys() {
  static const std::set<std::string> keys = {"name",
                                             "family_index",
                                             "per_family_instance_index",
                                             "run_name",
                                             "run_type",
                                             "repetitions",
                                             "repetition_index",
                                             "threads",
                                             "iterations",
                                             "real_time",
                                             "cpu_time",
                                             "time_unit",
                                             "aggregate_name",
                                             "aggregate_unit",
                                             "error_occurred",
                                             "error_message"};
  return keys;
}

BenchmarkFigure FigureOf(const json& entry) {
  // A benchmark that failed stops the whole read, with its name and message, so its times cannot
  // pass for measurements.
  if (entry.value("error_occurred", false)) {
    throw std::runtime_error(entry.at("run_name").get<std::string>() + ": " +
                             entry.value("error_message", std::string("failed")));
  }
  BenchmarkFigure figure;
  const double unit = NanosecondsPer(entry.at("time_unit").get<std::string>());
  figure.nanoseconds = entry.at("real_time").get<double>() * unit;
  figure.cpuNanoseconds = entry.at("cpu_time").get<double>() * unit;
  for (const auto& [key, value] : entry.items()) {
    // Without the key check, numbers such as iterations and threads would show up as counters.
    if (value.is_number() && OwnKeys().count(key) == 0) {
      figure.counters[key] = value.get<double>();
    }
  }
  return figure;
}

// The library writes a statistic it could not form, such as the spread of a
// counter that is zero in every run, as a bare nan, which is not JSON.
std::string WithoutBareNumbers(const std::string& text) {
  static const std::regex bare(R"((:\s*)-?(nan|inf)\b)", std::regex::icase);
  // The colon and spaces are kept, so ": -nan" becomes ": null", which FigureOf then skips as a
  // counter because it is not a number.
  return std::regex_replace(text, bare, "$1null");
}

}  // namespace

const BenchmarkFigure& BenchmarkResults::Of(const std::string& name) const {
  auto found = figures.find(name);
  if (found == figures.end()) {
    throw std::runtime_error("no benchmark " + name + " in the results");
  }
  return found->second;
}

BenchmarkResults ReadBenchmarkResults(const std::filesystem::path& path) {
  std::ifstream file(path);
  if (!file) {
    throw std::runtime_error("cannot read " + path.string());
  }
  std::ostringstream text;
  text << file.rdbuf();
  json document = json::parse(WithoutBareNumbers(text.str()));
  BenchmarkResults results;
  const json& context = document.at("context");
  results.date = context.value("date", std::string());
  results.cpus = context.value("num_cpus", 0);
  // A missing or empty list leaves loadAverage at 0.
  if (context.contains("load_avg") && !context["load_avg"].empty()) {
    results.loadAverage = context["load_avg"][0].get<double>();
  }
  for (const json& entry : document.at("benchmarks")) {
    std::string name = entry.at("run_name").get<std::string>();
    bool isMedian = entry.value("aggregate_name", std::string()) == "median";
    bool isSingleRun = entry.value("run_type", std::string()) == "iteration";
    // A median replaces whatever is stored, and a single run is stored only when the name has no
    // figure yet. With three repetitions the first run goes in, the next two are passed over and
    // the median takes its place; other aggregates match neither test.
    if (isMedian || (isSingleRun && results.figures.count(name) == 0)) {
      results.figures[name] = FigureOf(entry);
    }
  }
  return results;
}
