// A run's replay process, started by the viewer (halvenor-sim replay-server):
// the run's kept scenario and plug-in loaded once, then for each request a
// worker forked from the latest state at or before the frame asked for runs
// the frames up to it, draws that frame's picture alone and answers with it
// (ReplayRequests.h). The states are checkpoints: a process forked from the
// replay process runs the frames ahead and leaves a process holding the state
// every few hundred frames, so that no worker runs more than that many. A
// worker whose answer nobody reads any more ends at once. Every process of it
// shares one process group, which the viewer ends in one call.
#pragma once

#include <cstdint>
#include <filesystem>

namespace sim::view {

struct ReplaySettings {
  std::filesystem::path scenario;
  std::filesystem::path plugin;
  // Where workers write each picture before they pass it on.
  std::filesystem::path scratch;
  // The run's frame count: checkpoints are made up to its last frame.
  std::uint64_t frames = 0;
};

// The descriptor the viewer passes the requests on.
inline constexpr int replayRequestsDescriptor = 3;

// Serves requests until the viewer goes; the exit status (2, with one line on
// standard error, when the scenario or the plug-in cannot be loaded).
int ServeReplays(const ReplaySettings& settings);

}  // namespace sim::view
