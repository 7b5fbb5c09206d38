// A dozen frames spread across the run, shrunk and laid out in a grid, each
// labelled with its frame number.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

#include "sim/render/Canvas.h"

namespace sim::render {

// Up to a dozen frames from 0 to totalFrames - 1, first and last included, evenly
// spread. When at least a dozen frames are written as pictures (every everyK-th,
// from frame 0), they are picked among those, so each has its full-size picture.
std::vector<std::uint64_t> SheetFrames(std::uint64_t totalFrames, std::uint64_t everyK);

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
