// A frame as it looked, read back from its lines in a trace: the plug-in's
// draws from its DRAW_RECT and DRAW_SPRITE calls, each sprite's texture named
// by the GET_TEXTURE call that gave its handle, the keys read down, and the
// world's state from the frame's state line where the trace has one (a
// recording made in the game has none). The trace does not hold the
// characters other than the player's: a picture drawn from it lacks them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "sim/world/FrameSnapshot.h"

namespace sim {

struct TracedFrame {
  FrameSnapshot snapshot;
  bool withState = false;  // the trace has the frame's state line
};

class TraceSnapshots {
 public:
  // The frame from its lines, in order; every frame before it must have been
  // read here, or its lines passed to Learn, for its sprites' textures to be
  // known. Lines that are no trace event are passed over.
  TracedFrame Read(std::uint64_t frame, const std::vector<std::string>& lines);

  // Keeps the texture a GET_TEXTURE line names.
  void Learn(std::string_view line);

 private:
  std::unordered_map<std::uint32_t, std::string> textures_;
};

}  // namespace sim
