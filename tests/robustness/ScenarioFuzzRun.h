// One scenario file, as bytes, through the scenario reader and, when it reads,
// a short run of the built plug-in with pictures: the scenario fuzzer's run and
// its corpus replay's.
//
// Its promises: a file that is refused is refused with one line that names the
// file and quotes no more than a short excerpt; a file that reads runs to its
// end (every loop ends, nothing overflows) and leaves its sheet and timeline.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace halvenor_robust {

// Every broken promise, in order; empty when it kept them all. The run's
// output goes to outDir, replacing the last one.
std::vector<std::string> RunScenarioInput(const std::uint8_t* data, std::size_t size,
                                          const std::filesystem::path& outDir);

}  // namespace halvenor_robust
