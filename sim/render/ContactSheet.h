// A dozen frames spread across the run (or its window), shrunk and laid out in a grid, each
// labelled with its frame number.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "sim/render/Canvas.h"
#include "sim/world/FrameWindow.h"

namespace sim::render {

// Up to a dozen frames of the window, first and last included, evenly spread.
// When at least a dozen frames are written as pictures (pictures, in order),
// they are picked among those, so each has its full-size picture.
std::vector<std::uint64_t> SheetFrames(FrameWindow window,
                                       const std::vector<std::uint64_t>& pictures);

struct SheetLayout {
  static constexpr int columns = 4;
  static constexpr int shrink = 4;  // a cell is a frame shrunk by this factor
  static constexpr int cellWidth = 320;
  static constexpr int cellHeight = 180;
  static constexpr int gap = 10;
  static constexpr int labelHeight = 26;
  // Top-left corner of the picture in cell `index` (the label sits above it).
  static int PictureX(int index);
  static int PictureY(int index);
  static int Width();
  static int Height(int cells);
};

class ContactSheet {
 public:
  explicit ContactSheet(std::vector<std::uint64_t> frames);

  bool Wants(std::uint64_t frame) const;
  void Add(std::uint64_t frame, const Canvas& picture);
  // Frames chosen but never added (a run that ended early) show as empty cells.
  Canvas Render() const;

 private:
  std::vector<std::uint64_t> frames_;
  std::map<std::uint64_t, Canvas> thumbnails_;
};

}  // namespace sim::render
