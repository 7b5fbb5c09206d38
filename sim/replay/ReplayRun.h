// Replays a recording: the plug-in runs in the substitute host as in a run,
// but each request it makes is compared with the recording's next, and while
// they agree the host gives the recorded answer. The replay stops at the first
// request that differs.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include "sim/diff/TraceDiff.h"
#include "sim/replay/Recording.h"
#include "sim/run/PictureSet.h"

namespace sim {

struct ReplaySettings {
  std::filesystem::path recording;
  std::filesystem::path plugin;
  // The output folder, written as a run's is (all or nothing); empty for none.
  std::filesystem::path outDir{};
  // DIR/trace.jsonl.zst in place of DIR/trace.jsonl.
  bool compress = false;
  // Pictures of these frames in DIR/frames/, with DIR/sheet.png and
  // DIR/timeline.png, drawn from the world's state the recording holds; none
  // from a recording made in the game, which holds none.
  std::optional<PictureSet> pictures{};
};

struct ReplayResult {
  // Frames replayed whole, every request in them matching.
  std::uint64_t frames = 0;
  // The first request of the plug-in that the recording does not have: A the
  // recording's side, B the replay's.
  std::optional<Divergence> divergence;
  // Where the recording is cut short, when it is.
  std::optional<Recording::Cut> cut;
  std::filesystem::path trace;  // the replay's trace, when written
  std::uint64_t framePictures = 0;
  double wallSeconds = 0.0;
};

// Called after each frame replayed with the frames done so far and the frames
// the recording's header says it holds (0 for a recording made in the game).
using ReplayProgress = std::function<void(std::uint64_t framesDone, std::uint64_t framesRecorded)>;

// Throws RecordingError or TraceReadError (PATH:LINE: reason) for a
// recording a replay cannot use, and std::runtime_error for a plug-in that
// cannot be loaded or an output that cannot be written; DIR is then as it was.
ReplayResult ReplayRecording(const ReplaySettings& settings, const ReplayProgress& progress);

}  // namespace sim
