// Turns a run's frame snapshots into pictures: DIR/frames/NNNNN.png every K
// frames, DIR/sheet.png (a contact sheet across the run) and DIR/timeline.png.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>

#include "sim/world/FrameSnapshot.h"

namespace sim {

class PictureWriter {
 public:
  // totalFrames lets the sheet pick its frames evenly across the run. A picture
  // is written for every frame that is a multiple of everyK (none when it is 0).
  // Creates the folders; throws std::filesystem::filesystem_error when it cannot.
  PictureWriter(std::filesystem::path outDir, std::uint64_t totalFrames, std::uint64_t everyK);
  ~PictureWriter();
  PictureWriter(const PictureWriter&) = delete;
  PictureWriter& operator=(const PictureWriter&) = delete;

  // Called for every frame of the run, in order. Pictures are drawn and written
  // on worker threads: a picture that cannot be written throws std::runtime_error
  // naming the file from a later AddFrame or from Finish.
  void AddFrame(const FrameSnapshot& snapshot);
  // Writes sheet.png and timeline.png; call once, after the last frame.
  void Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
