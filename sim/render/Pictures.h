// Turns a run's frame snapshots into pictures: DIR/frames/NNNNN.png every K
// frames, DIR/sheet.png (a contact sheet across the run) and DIR/timeline.png.
#pragma once

#include <cstdint>
#include <filesystem>

#include "sim/FrameSnapshot.h"

namespace sim {

class PictureWriter {
 public:
  // totalFrames lets the sheet pick its frames evenly across the run.
  PictureWriter(std::filesystem::path outDir, std::uint64_t totalFrames, std::uint64_t everyK);
  ~PictureWriter();
  PictureWriter(const PictureWriter&) = delete;
  PictureWriter& operator=(const PictureWriter&) = delete;

  void AddFrame(const FrameSnapshot& snapshot);
  // Writes sheet.png and timeline.png.
  void Finish();

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace sim
