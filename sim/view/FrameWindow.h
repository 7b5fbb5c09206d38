// The frames a chart shows and how many buckets it has room for: the window a
// timeline asks for, turned into the run's samples each bucket stands for.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>

namespace sim::view {

struct WindowSteps {
  std::size_t begin = 0;  // the first sample of the first bucket
  std::size_t end = 0;    // one past the last sample of the last bucket
  std::size_t step = 1;   // samples a bucket
};

struct FrameWindow {
  std::uint64_t firstFrame = 0;  // the run's first frame: its sample 0
  std::uint64_t from = 0;        // the window, inclusive, in frame numbers
  std::uint64_t to = UINT64_MAX;
  std::size_t buckets = 4000;

  // Over `samples` samples, one a frame; a window past the run is cut to it.
  WindowSteps Steps(std::size_t samples) const {
    const std::uint64_t lastFrame = firstFrame + samples - 1;
    const std::uint64_t low = std::clamp(from, firstFrame, lastFrame);
    const std::uint64_t high = std::clamp(to, low, lastFrame);
    const std::size_t begin = samples == 0 ? 0 : static_cast<std::size_t>(low - firstFrame);
    const std::size_t end = samples == 0 ? 0 : static_cast<std::size_t>(high - firstFrame) + 1;
    const std::size_t count = std::max<std::size_t>(1, buckets);
    return {begin, end, std::max<std::size_t>(1, (end - begin + count - 1) / count)};
  }
};

}  // namespace sim::view
