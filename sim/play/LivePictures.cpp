#include "sim/play/LivePictures.h"

#include "sim/render/FramePicture.h"
#include "sim/render/PngFile.h"

namespace sim {

namespace {

// Pictures are drawn until no page has asked for one this long.
constexpr auto askedLately = std::chrono::seconds(2);
// How long the drawing thread waits for a new frame before it looks again.
constexpr auto frameWait = std::chrono::milliseconds(100);

}  // namespace

LivePictures::LivePictures(const LiveSession& session)
    : session_(session), drawing_([this] { DrawWhileAsked(); }) {}

LivePictures::~LivePictures() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  drawing_.join();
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

void LivePictures::DrawWhileAsked() {
  std::optional<std::uint64_t> drawn;
  while (AwaitAsking()) {
    std::shared_ptr<const LiveFrame> frame = session_.FrameAfter(drawn, frameWait);
    if (!frame || (drawn && frame->snapshot.frame <= *drawn)) {
      // A stopped session plays no more frames: look again a little later.
      std::unique_lock lock(mutex_);
      changed_.wait_for(lock, frameWait, [this] { return stopping_; });
      continue;
    }
    const std::vector<std::uint8_t> png = render::EncodePng(render::RenderFrame(frame->snapshot));
    auto picture = std::make_shared<LivePicture>(
        LivePicture{frame->snapshot.frame, std::string(png.begin(), png.end())});
    drawn = picture->frame;
    {
      std::lock_guard lock(mutex_);
      newest_ = std::move(picture);
    }
    changed_.notify_all();
  }
}

}  // namespace sim
