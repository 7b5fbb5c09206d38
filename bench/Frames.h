// The plug-in loaded into the substitute host and brought to one of the
// measured kinds of frame; after that every RunFrame is a frame of that kind.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "sim/loader/PluginLoader.h"
#include "sim/scripthook/Host.h"

enum class FrameKind { OverlayOffIdle, OverlayOn, WorstCase };

// How many worst-case frames one load gives before the ability's meter or
// the fly stage runs out.
inline constexpr int worstCaseFramesPerLoad = 150;

// How many of the recorded events are calls of the native `name`.
std::size_t CountNamed(const std::vector<sim::Event>& events, std::string_view name);

class MeasuredFrames {
 public:
  explicit MeasuredFrames(FrameKind kind);

  void RunFrame() { host_.RunFrame(); }
  // Runs one frame with the host recording and returns what makes it differ
  // from the kind it should be, or an empty string.
  std::string CheckNextFrame();

 private:
  sim::Host& host_;
  FrameKind kind_;
  sim::LoadedPlugin plugin_;
};
