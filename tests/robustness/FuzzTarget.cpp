// libFuzzer's entry: a broken promise stops the fuzzer like a crash, and the
// input that broke it is kept.
#include <cstdio>
#include <cstdlib>

#include "tests/robustness/FuzzRun.h"

namespace {

// Beside libFuzzer's own final figures, for docs/robustness.md.
void PrintFramesRun() {
  std::fprintf(stderr, "stat::frames_run:                %llu\n",
               static_cast<unsigned long long>(halvenor_robust::FramesRun()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::atexit(PrintFramesRun);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::vector<std::string> failures = halvenor_robust::RunInput(data, size);
  for (const std::string& failure : failures) {
    std::fprintf(stderr, "broken promise: %s\n", failure.c_str());
  }
  if (!failures.empty()) {
    std::abort();
  }
  return 0;
}
