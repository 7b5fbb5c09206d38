// The pictures of a run folder without a replay kit, such as a replay's: each
// frame drawn from its own lines in the trace. Where the trace holds the
// world's state, as the run drew it but for the characters other than the
// player's, which the trace lacks; where it holds none (a recording made in
// the game), the overlay's draws on a plain backdrop.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "sim/replay/TraceSnapshot.h"

namespace sim::view {

class TracedPictures {
 public:
  // `textures` has read the GET_TEXTURE lines of the whole trace.
  explicit TracedPictures(TraceSnapshots textures) : textures_(std::move(textures)) {}

  // The PNG file's bytes of the frame, from its lines.
  std::string Picture(std::uint64_t frame, const std::vector<std::string>& lines) const;

 private:
  TraceSnapshots textures_;
};

}  // namespace sim::view
