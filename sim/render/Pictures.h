// Turns a run's frame snapshots into pictures: DIR/frames/NNNNN.png for chosen
// frames, DIR/sheet.png (a contact sheet across the run or its window) and
// DIR/timeline.png.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <vector>

#include "sim/world/FrameSnapshot.h"
#include "sim/world/FrameWindow.h"

namespace sim {

class PictureWriter {
 public:
  // The sheet and the timeline cover the window; a picture is written for each
  // of pictureFrames (in order, within the window). Picture names are padded to
  // the digits of the run's last frame, five at least, so that name order is
  // frame order. Creates the folders; throws std::filesystem::filesystem_error
  // when it cannot.
  PictureWriter(std::filesystem::path outDir, std::uint64_t runFrames, FrameWindow window,
                std::vector<std::uint64_t> pictureFrames);
  ~PictureWriter();
  PictureWriter(const PictureWriter&) = delete;
  PictureWriter& operator=(const PictureWriter&) = delete;

  // Called for every frame of the window, in order. Pictures are drawn and written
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
