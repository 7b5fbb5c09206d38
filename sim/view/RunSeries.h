// The timeline of a run as the viewer charts it, read from the trace in the
// index's pass: each frame's time scale, special meter as the overlay's bar
// shows it, viewing camera height, tint, flash and the keys the plug-in read
// as down. Served bucketed, so that its size does not grow with the run.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string_view>
#include <vector>

#include "sim/view/EventHead.h"
#include "sim/view/FrameWindow.h"
#include "sim/world/FrameSnapshot.h"

namespace sim::view {

struct SeriesSample {
  float timeScale = 1.0f;
  float meter = 0.0f;  // not a number in frames without the overlay's bar
  float viewHeight = 0.0f;
  float health = 0.0f;
  float armour = 0.0f;
  std::int16_t flashAlpha = -1;  // -1 in frames without a flash
  bool tint = false;
  bool overlay = false;       // the game's HUD hidden: the overlay drew in its place
  std::uint8_t keysDown = 0;  // one bit per entry of render::trackedKeys
};

class RunSeries {
 public:
  // Lines in the order of the trace; a frame's sample is complete at its frame
  // event. Throws std::runtime_error for a line whose fields are not as the
  // trace writes them.
  void Add(const EventHead& head, std::string_view line);

  const std::vector<SeriesSample>& Samples() const { return samples_; }

  // {"first": F, "step": S, "keys": [names], "time_scale": [[low, high]...],
  //  "meter": [[low, high] or null...], "view_height", "health", "armour":
  //  [[low, high]...], "tint", "overlay": [0 or 1...], "flash": [alpha or
  //  null...], "keys_down": [bits...]} over the frames of the window: bucket i
  // stands for the frames F + i*S to F + (i+1)*S - 1, with at most
  // window.buckets buckets.
  nlohmann::json Bucketed(const FrameWindow& window) const;

 private:
  std::vector<SeriesSample> samples_;
  std::vector<Draw> frameDraws_;
  std::uint8_t frameKeys_ = 0;
};

}  // namespace sim::view
