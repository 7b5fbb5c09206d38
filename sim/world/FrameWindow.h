// The frames of a run that its outputs cover, first and last included.
#pragma once

#include <cstdint>

namespace sim {

struct FrameWindow {
  std::uint64_t from = 0;
  std::uint64_t to = 0;

  bool Contains(std::uint64_t frame) const { return from <= frame && frame <= to; }
};

}  // namespace sim
