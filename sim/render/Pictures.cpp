#include "sim/render/Pictures.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <future>
#include <optional>
#include <thread>

#include "sim/render/ContactSheet.h"
#include "sim/render/FramePicture.h"
#include "sim/render/PngFile.h"
#include "sim/render/Timeline.h"

namespace sim {

namespace {

// Frames are drawn and encoded on worker threads, this many at most at a time.
std::size_t MaxFramesInFlight() {
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8);
}

}  // namespace

struct PictureWriter::Impl {
  struct InFlight {
    std::uint64_t frame;
    // The full picture when the sheet wants it.
    std::future<std::optional<render::Canvas>> picture;
  };

  std::filesystem::path outDir;
  std::uint64_t everyK;
  render::ContactSheet sheet;
  render::Timeline timeline;
  std::deque<InFlight> inFlight;

  std::filesystem::path FramePath(std::uint64_t frame) const {
    char name[32];
    std::snprintf(name, sizeof name, "%05llu.png", static_cast<unsigned long long>(frame));
    return outDir / "frames" / name;
  }

  // Waits for the oldest frame in flight; rethrows what stopped its worker.
  void CollectOldest() {
    InFlight oldest = std::move(inFlight.front());
    inFlight.pop_front();
    if (std::optional<render::Canvas> picture = oldest.picture.get()) {
      sheet.Add(oldest.frame, *picture);
    }
  }
};

PictureWriter::PictureWriter(std::filesystem::path outDir, std::uint64_t totalFrames,
                             std::uint64_t everyK)
    : impl_(std::make_unique<Impl>(
          Impl{outDir,
               everyK,
               render::ContactSheet(render::SheetFrames(totalFrames, everyK)),
               {},
               {}})) {
  std::filesystem::create_directories(everyK > 0 ? outDir / "frames" : outDir);
}

// Workers still running are waited for by their futures.
PictureWriter::~PictureWriter() = default;

void PictureWriter::AddFrame(const FrameSnapshot& snapshot) {
  impl_->timeline.Add(snapshot);
  const bool written = impl_->everyK > 0 && snapshot.frame % impl_->everyK == 0;
  const bool onSheet = impl_->sheet.Wants(snapshot.frame);
  // Drawing a frame costs far more than anything else here, so only these are drawn.
  if (!written && !onSheet) {
    return;
  }
  std::optional<std::filesystem::path> file;
  if (written) {
    file = impl_->FramePath(snapshot.frame);
  }
  impl_->inFlight.push_back(
      {snapshot.frame,
       std::async(std::launch::async, [snapshot, file, onSheet]() -> std::optional<render::Canvas> {
         render::Canvas picture = render::RenderFrame(snapshot);
         if (file) {
           render::WritePng(*file, picture);
         }
         if (onSheet) {
           return picture;
         }
         return std::nullopt;
       })});
  while (impl_->inFlight.size() >= MaxFramesInFlight()) {
    impl_->CollectOldest();
  }
}

void PictureWriter::Finish() {
  while (!impl_->inFlight.empty()) {
    impl_->CollectOldest();
  }
  render::WritePng(impl_->outDir / "sheet.png", impl_->sheet.Render());
  render::WritePng(impl_->outDir / "timeline.png", impl_->timeline.Render());
}

}  // namespace sim
