// A chart of the whole run: the time scale, the special meter as the plug-in's
// bar shows it, the height of the view camera, the frames with the switch tint
// and the flash, and the keys held and pressed.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "sim/render/Canvas.h"
#include "sim/world/FrameSnapshot.h"
#include "sim/world/ScenarioKeys.h"

namespace sim::render {

struct TimelineSample {
  std::uint64_t frame = 0;
  float timeScale = 1.0f;
  std::optional<float> meter;  // none in frames without the overlay's bar
  float viewHeight = 0.0f;
  bool tint = false;
  std::optional<int> flashAlpha;
  std::uint8_t keysHeld = 0;  // one bit per entry of trackedKeys
};

struct TrackedKey {
  int code;
  const char* name;
  Rgb colour;
};
// The keys the plug-in listens to.
inline constexpr TrackedKey trackedKeys[] = {{f3Key, "F3", {214, 96, 40}},
                                             {f4Key, "F4", {60, 110, 200}},
                                             {tabKey, "TAB", {150, 70, 170}},
                                             {rightMouseButtonKey, "RMB", {40, 150, 140}}};

constexpr int timelineWidth = 1280;
constexpr int timelineHeight = 720;

class Timeline {
 public:
  void Add(const FrameSnapshot& snapshot);
  const std::vector<TimelineSample>& Samples() const { return samples_; }
  Canvas Render() const;

 private:
  std::vector<TimelineSample> samples_;
};

}  // namespace sim::render
