/*
 * Feeds every snapshot to the timeline and draws the wanted ones on worker threads. AddFrame
 * queues one future per drawn frame and CollectOldest takes them from the front, so pictures reach
 * the sheet in the order they were added, whichever worker ends first. Finish empties the queue
 * before it renders the sheet. Workers only draw and write frame files; the sheet and the timeline
 * are touched on the calling thread alone.
 */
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
  // hardware_concurrency may return 0 when the count is unknown, which the clamp raises to 2.
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 2, 8);
}

constexpr int minimumNameDigits = 5;

int NameDigits(std::uint64_t runFrames) {
  int digits = 1;
  // Counts the digits of the last frame's number: 100000 frames end at 99999 and need five, 100001
  // need six. A run of 0 frames is caught before the subtraction could wrap.
  for (std::uint64_t last = runFrames > 0 ? runFrames - 1 : 0; last >= 10; last /= 10) {
    ++digits;
  }
  return std::max(digits, minimumNameDigits);
}

}  // namespace

struct PictureWriter::Impl {
  struct InFlight {
    std::uint64_t frame;
    // The full picture when the sheet wants it.
    std::future<std::optional<render::Canvas>> picture;
  };

  std::filesystem::path outDir;
  int nameDigits;
  std::vector<std::uint64_t> pictureFrames;
  render::ContactSheet sheet;
  render::Timeline timeline;
  std::deque<InFlight> inFlight;

  std::filesystem::path FramePath(std::uint64_t frame) const {
    char name[32];
    std::snprintf(name, sizeof name, "%0*llu.png", nameDigits,
                  static_cast<unsigned long long>(frame));
    return outDir / "frames" / name;
  }

  // Waits for the oldest frame in flight; rethrows what stopped its worker.
  void CollectOldest() {
    // Taken off the queue before get, which may throw and can be called only once: a failed frame
    // must not stay at the front.
    InFlight oldest = std::move(inFlight.front());
    inFlight.pop_front();
    if (std::optional<render::Canvas> picture = oldest.picture.get()) {
      sheet.Add(oldest.frame, *picture);
    }
  }
};

PictureWriter::PictureWriter(std::filesystem::path outDir, std::uint64_t runFrames,
                             FrameWindow window, std::vector<std::uint64_t> pictureFrames)
    : impl_(std::make_unique<Impl>(
          Impl{outDir,
               NameDigits(runFrames),
               pictureFrames,
               render::ContactSheet(render::SheetFrames(window, pictureFrames)),
               {},
               {}})) {
  // Impl was given copies of outDir and pictureFrames, not moved ones, so both can still be read
  // here.
  std::filesystem::create_directories(pictureFrames.empty() ? outDir : outDir / "frames");
}

// Workers still running are waited for by their futures.
PictureWriter::~PictureWriter() = default;

void PictureWriter::AddFrame(const FrameSnapshot& snapshot) {
  impl_->timeline.Add(snapshot);
  // A binary search, hence the need for pictureFrames in ascending order.
  const bool written =
      std::binary_search(impl_->pictureFrames.begin(), impl_->pictureFrames.end(), snapshot.frame);
  const bool onSheet = impl_->sheet.Wants(snapshot.frame);
  // Drawing a frame costs far more than anything else here, so only these are drawn.
  if (!written && !onSheet) {
    return;
  }
  std::optional<std::filesystem::path> file;
  if (written) {
    file = impl_->FramePath(snapshot.frame);
  }
  // The worker gets its own copy of the snapshot, as it may still run after the caller's has gone.
  // launch::async makes it start now instead of waiting for get.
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
  // With a limit of 8, the eighth frame queued waits here for the oldest, which leaves seven.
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
