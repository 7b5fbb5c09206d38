/*
 * Runs the demo scenario with fixed settings into a temporary folder that lasts as long as the
 * object. Repeated runs use the same folder, so TraceLines and the picture count describe the
 * latest run.
 */
#include "bench/DemoRun.h"

#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

#include "sim/loader/PluginLoader.h"
#include "sim/world/ScenarioFile.h"

namespace fs = std::filesystem;

DemoRun::DemoRun(bool trace, bool pictures, sim::Durability durability)
    : scenario_(sim::LoadScenario(fs::path(HALVENOR_SOURCE_DIR) / "scenarios/demo.toml")) {
  settings_.plugin = sim::BuiltPluginPath();
  // The process number and the settings make up the name, as in
  // "halvenor-bench-4242-trace-pictures". Two objects with equal settings share a folder, and the
  // first one destroyed removes it.
  settings_.outDir = fs::temp_directory_path() /
                     ("halvenor-bench-" + std::to_string(::getpid()) +
                      (trace ? "-trace" : "-no-trace") + (pictures ? "-pictures" : "") +
                      (durability == sim::Durability::Flushed ? "" : "-unflushed"));
  settings_.frames = scenario_.frames;
  settings_.trace = trace;
  settings_.pictures = pictures;
  settings_.durability = durability;
}

DemoRun::~DemoRun() {
  // With an error code, remove_all reports a failed removal without throwing out of the
  // destructor.
  std::error_code ignored;
  fs::remove_all(settings_.outDir, ignored);
}

void DemoRun::Run() {
  pictures_ = sim::RunScenario(scenario_, settings_, [](std::uint64_t) {}).framePictures;
}

std::uint64_t DemoRun::TraceLines() const {
  std::ifstream trace(TracePath(), std::ios::binary);
  return static_cast<std::uint64_t>(
      std::count(std::istreambuf_iterator<char>(trace), std::istreambuf_iterator<char>(), '\n'));
}
