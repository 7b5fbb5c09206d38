// The frames a run writes pictures of, as --pictures gives them: frames,
// ranges and strided ranges, such as "448-452,660,0-2400/30".
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "sim/world/FrameWindow.h"

namespace sim {

class PictureSet {
 public:
  // Throws std::invalid_argument saying which item is wrong and why.
  static PictureSet Parse(std::string_view text);
  // Every frame whose number is a multiple of k; none when k is 0.
  static PictureSet EveryKth(std::uint64_t k);

  // The frames of the set within the window, in order, each once.
  std::vector<std::uint64_t> FramesWithin(FrameWindow window) const;

 private:
  // from, from + stride, ... up to to.
  struct Range {
    std::uint64_t from;
    std::uint64_t to;
    std::uint64_t stride;
  };
  std::vector<Range> ranges_;
};

}  // namespace sim
