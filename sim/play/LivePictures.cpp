#include "sim/play/LivePictures.h"

#include "sim/render/FramePicture.h"
#include "sim/render/PngFile.h"

namespace sim {

namespace {

// Pictures are drawn until no page has asked for one this long.
constexpr auto askedLately = std::chrono::seconds(2);
// How long a drawing thread waits for a new frame before it looks again.
constexpr auto frameWait = std::chrono::milliseconds(100);
// Three pictures drawn at once keep up with 30 frames a second where one takes up to 100 ms.
constexpr int drawingThreads = 3;

}  // namespace

LivePictures::LivePictures(const LiveSession& session) : session_(session) {
  for (int i = 0; i < drawingThreads; ++i) {
    drawing_.emplace_back([this] { DrawWhileAsked(); });
  }
}

LivePictures::~LivePictures() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  for (std::thread& thread : drawing_) {
    thread.join();
  }
}

std::shared_ptr<const LivePicture> LivePictures::After(std::optional<std::uint64_t> after,
                                                       std::chrono::milliseconds wait) {
  std::unique_lock lock(mutex_);
  lastAsked_ = std::chrono::steady_clock::now();
  changed_.notify_all();
  changed_.wait_for(lock, wait, [&] { return newest_ && (!after || newest_->frame > *after); });
  return newest_;
}

// Whether to go on drawing: waits while no page asks; false once stopping.
bool LivePictures::AwaitAsking() {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] {
    return stopping_ || std::chrono::steady_clock::now() - lastAsked_ < askedLately;
  });
  return !stopping_;
}

// A frame newer than any other thread has taken, taken; null when none has come meanwhile.
std::shared_ptr<const LiveFrame> LivePictures::TakeNewFrame() {
  std::optional<std::uint64_t> taken;
  {
    std::lock_guard lock(mutex_);
    taken = taken_;
  }
  std::shared_ptr<const LiveFrame> frame = session_.FrameAfter(taken, frameWait);
  std::lock_guard lock(mutex_);
  if (!frame || (taken_ && frame->snapshot.frame <= *taken_)) {
    return nullptr;
  }
  taken_ = frame->snapshot.frame;
  return frame;
}

void LivePictures::DrawWhileAsked() {
  while (AwaitAsking()) {
    std::shared_ptr<const LiveFrame> frame = TakeNewFrame();
    if (!frame) {
      // Paused, stopped, or another thread took it: look again a little later.
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, frameWait / 10, [this] { return stopping_; });
      continue;
    }
    const std::vector<std::uint8_t> png = render::EncodePng(render::RenderFrame(frame->snapshot));
    auto picture = std::make_shared<LivePicture>(
        LivePicture{frame->snapshot.frame, std::string(png.begin(), png.end())});
    {
      std::lock_guard lock(mutex_);
      if (!newest_ || newest_->frame < picture->frame) {
        newest_ = std::move(picture);
      }
    }
    changed_.notify_all();
  }
}

}  // namespace sim
