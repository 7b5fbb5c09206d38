// libFuzzer's entry for scenario files: a broken promise stops the fuzzer like
// a crash, and the input that broke it is kept.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "tests/robustness/ScenarioFuzzRun.h"

namespace {

// In memory where the system has it: each run flushes its output to disk.
std::filesystem::path OutputFolder() {
  std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                   ? std::filesystem::path("/dev/shm")
                                   : std::filesystem::temp_directory_path();
  return base / ("halvenor-scenario-fuzz-" + std::to_string(getpid())) / "out";
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::filesystem::path outDir = OutputFolder();
  std::vector<std::string> failures = halvenor_robust::RunScenarioInput(data, size, outDir);
  for (const std::string& failure : failures) {
    std::fprintf(stderr, "broken promise: %s\n", failure.c_str());
  }
  if (!failures.empty()) {
    std::abort();
  }
  return 0;
}
