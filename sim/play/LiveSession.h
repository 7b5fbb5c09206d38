// A scenario played live: the plug-in in the substitute host, one frame at a
// time paced to real time, with keys and world changes from the player taken
// in at the next frame and kept, so that the session can be written down as a
// scenario that plays it again exactly (sim/world/ScenarioText.h).
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "sim/world/FrameSnapshot.h"
#include "sim/world/Scenario.h"
#include "sim/world/ScenarioText.h"

namespace sim {

// The frame played last, as the page shows it.
struct LiveFrame {
  FrameSnapshot snapshot;
  std::vector<std::string> calls;  // the frame's events, as trace lines
};

struct LiveState {
  std::uint64_t framesPlayed = 0;
  bool paused = false;
  double clock = 1.0;  // real-time speed: 2 plays twice as fast
  bool stopped = false;
};

class LiveSession {
 public:
  static constexpr double slowestClock = 0.1;
  static constexpr double fastestClock = 8.0;

  LiveSession(Scenario start, std::filesystem::path plugin);

  // Loads the plug-in, plays frames until Stop (at least one), then unloads it:
  // all on the calling thread. Throws std::runtime_error when the plug-in
  // cannot be loaded.
  void Play();

  // From any thread; each takes effect at the next frame.
  void SetKey(int code, bool down);
  // Applied at the start of the next frame (its frame is set then).
  void Change(WorldChange change, std::string comment);
  void SetPaused(bool paused);
  void Step();                  // one frame, while paused
  void SetClock(double clock);  // from slowestClock to fastestClock
  void Stop();

  LiveState State() const;
  std::shared_ptr<const LiveFrame> Latest() const;
  // The latest frame once one after `frame` is played (any frame for none), or
  // whatever is latest after `wait`.
  std::shared_ptr<const LiveFrame> FrameAfter(std::optional<std::uint64_t> frame,
                                              std::chrono::milliseconds wait) const;

  // Once Play has returned: the scenario that plays the session again, frame
  // for frame, and the comments that say what was played live.
  const Scenario& Played() const { return scenario_; }
  const ScenarioComments& Comments() const { return comments_; }

 private:
  struct PendingKey {
    int code;
    bool down;
  };
  struct PendingChange {
    WorldChange change;
    std::string comment;
  };

  void TakeInput(std::uint64_t frame);
  void HoldKey(int code, bool down, std::uint64_t frame);
  void AddChange(PendingChange pending, std::uint64_t frame);
  bool AwaitFrameTime(std::chrono::steady_clock::time_point& due);
  void Publish(std::shared_ptr<const LiveFrame> frame);
  void EndHolds();

  // Only the playing thread reads and changes these; the world reads the scenario.
  Scenario scenario_;
  ScenarioComments comments_;
  std::vector<std::optional<std::size_t>> heldInput_;  // by key: its hold in scenario_.input
  std::filesystem::path plugin_;

  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  LiveState state_;
  bool stepAsked_ = false;
  std::vector<PendingKey> keys_;
  std::vector<PendingChange> changes_;
  std::shared_ptr<const LiveFrame> latest_;
};

}  // namespace sim
