// The scenarios a check runs: files and folders of them named on the command
// line, sorted by name, and the slice of them a shard runs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace sim {

struct SuiteScenario {
  std::string name;  // the file's name without ".toml": its golden trace's name
  std::filesystem::path path;
};

// A folder stands for the .toml files in it. Throws std::runtime_error for a
// path that does not exist, a suite with no scenario or two of one name.
std::vector<SuiteScenario> CollectScenarios(const std::vector<std::string>& paths);

// The index-th of count slices, counting from 1.
struct Shard {
  std::size_t index = 1;
  std::size_t count = 1;
};

// "K/N" with 1 <= K <= N; throws std::runtime_error otherwise.
Shard ParseShard(const std::string& text);

// Slices as equal as they go (sizes differ by one at most), each a run of
// consecutive names: the same suite always slices the same way.
std::vector<SuiteScenario> SliceOf(const std::vector<SuiteScenario>& suite, Shard shard);

}  // namespace sim
