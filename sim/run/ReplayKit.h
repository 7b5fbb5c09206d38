// What a run keeps beside its trace so that any of its frames can be simulated
// again later exactly as it ran: DIR/replay/ holds copies of the scenario file
// and of the plug-in as they were, and run.json the frame count of the run and
// the size and SHA-256 of each copy.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace sim {

struct ReplayKit {
  std::filesystem::path scenario;
  std::filesystem::path plugin;
  std::uint64_t frames = 0;
};

// Throws std::runtime_error naming the file when a copy cannot be written.
void KeepReplayKit(const std::filesystem::path& outDir, const ReplayKit& run);

// The kit of the run in runDir, its paths inside runDir/replay/, each file
// read only when regular and found as the run kept it. Throws
// std::runtime_error naming the file and what is wrong with it.
ReplayKit ReadReplayKit(const std::filesystem::path& runDir);

// Whether runDir has a kit at all, whole or not: a replay's output has none.
bool HasReplayKit(const std::filesystem::path& runDir);

// The names of the files a kit holds in DIR/replay/.
std::span<const std::string_view> ReplayKitFileNames();

}  // namespace sim
