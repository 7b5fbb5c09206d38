/*
 * Picks which frames go on a summary sheet, keeps shrunk copies of pictures and draws them as a
 * labelled grid. SheetFrames gives a list of numbers a ContactSheet can be built from; Wants tests
 * a frame against that list and Add stores a thumbnail under its number. Render walks the list,
 * not the thumbnails, so the cells follow its order whatever the order of the Add calls.
 */
#include "sim/render/ContactSheet.h"

#include <algorithm>
#include <string>

#include "sim/render/Text.h"

namespace sim::render {

namespace {

constexpr std::uint64_t sheetSize = 12;
const Rgb sheetGround{28, 30, 34};
const Rgb emptyCell{48, 50, 56};
const Paint labelInk{{235, 235, 235}, 1.0f};
const Paint missingInk{{150, 150, 150}, 1.0f};

// round(numerator / denominator) for the small counts here.
std::uint64_t RoundedQuotient(std::uint64_t numerator, std::uint64_t denominator) {
  // Halves round up: 5 / 2 becomes (10 + 2) / 4 = 3.
  return (2 * numerator + denominator) / (2 * denominator);
}

// count points from first to last, evenly spread, ends included; distinct while
// count <= last - first + 1.
std::vector<std::uint64_t> Spread(std::uint64_t first, std::uint64_t last, std::uint64_t count) {
  // With one point the divisor count - 1 below would be 0.
  if (count == 1) {
    return {first};
  }
  std::vector<std::uint64_t> points;
  for (std::uint64_t i = 0; i < count; ++i) {
    points.push_back(first + RoundedQuotient(i * (last - first), count - 1));
  }
  return points;
}

}  // namespace

std::vector<std::uint64_t> SheetFrames(FrameWindow window,
                                       const std::vector<std::uint64_t>& pictures) {
  // Both ends count, so a window from 10 to 14 gives 5 cells. It must not end before it starts, as
  // the unsigned difference would wrap.
  const std::uint64_t count = std::min(sheetSize, window.to - window.from + 1);
  if (pictures.size() >= count) {
    // These are positions in pictures, swapped below for the frame numbers there: 30 pictures and
    // 12 cells give 0, 3, 5 and so on up to 29.
    std::vector<std::uint64_t> frames = Spread(0, pictures.size() - 1, count);
    for (std::uint64_t& frame : frames) {
      frame = pictures[frame];
    }
    return frames;
  }
  return Spread(window.from, window.to, count);
}

int SheetLayout::PictureX(int index) {
  return gap + (index % columns) * (cellWidth + gap);
}

int SheetLayout::PictureY(int index) {
  return gap + (index / columns) * (labelHeight + cellHeight + gap) + labelHeight;
}

int SheetLayout::Width() {
  return gap + columns * (cellWidth + gap);
}

int SheetLayout::Height(int cells) {
  // Rounds up to whole rows, so 9 cells take 3; a sheet without cells still gets one row.
  const int rows = std::max(1, (cells + columns - 1) / columns);
  return gap + rows * (labelHeight + cellHeight + gap);
}

ContactSheet::ContactSheet(std::vector<std::uint64_t> frames) : frames_(std::move(frames)) {}

bool ContactSheet::Wants(std::uint64_t frame) const {
  // The binary search needs frames_ in ascending order, which the constructor takes as given.
  return std::binary_search(frames_.begin(), frames_.end(), frame);
}

void ContactSheet::Add(std::uint64_t frame, const Canvas& picture) {
  // A 1280 x 720 picture shrinks to exactly one 320 x 180 cell; adding a frame again replaces its
  // thumbnail.
  thumbnails_.insert_or_assign(frame, picture.Shrunk(SheetLayout::shrink));
}

Canvas ContactSheet::Render() const {
  const int cells = static_cast<int>(frames_.size());
  Canvas sheet(SheetLayout::Width(), SheetLayout::Height(cells), sheetGround);
  for (int index = 0; index < cells; ++index) {
    const std::uint64_t frame = frames_[static_cast<std::size_t>(index)];
    const int x = SheetLayout::PictureX(index);
    const int y = SheetLayout::PictureY(index);
    const std::string label = "frame " + std::to_string(frame);
    DrawText(sheet, static_cast<float>(x), static_cast<float>(y - SheetLayout::labelHeight + 5),
             label, 2.0f, labelInk);
    const auto thumbnail = thumbnails_.find(frame);
    if (thumbnail != thumbnails_.end()) {
      sheet.Paste(thumbnail->second, x, y);
      continue;
    }
    sheet.FillBox({static_cast<float>(x), static_cast<float>(y),
                   static_cast<float>(x + SheetLayout::cellWidth),
                   static_cast<float>(y + SheetLayout::cellHeight)},
                  {emptyCell, 1.0f});
    DrawText(sheet, static_cast<float>(x + 12), static_cast<float>(y + 12), "not reached", 2.0f,
             missingInk);
  }
  return sheet;
}

}  // namespace sim::render
