// The live picture, drawn from each new frame of the session while pages are
// asking for pictures, on threads of its own: a page's request is answered
// with a picture already drawn, and while one thread draws a frame the next
// takes the frame after, so that pictures keep up with frames that come
// faster than one picture is drawn.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "sim/play/LiveSession.h"

namespace sim {

struct LivePicture {
  std::uint64_t frame = 0;
  std::string png;
};

class LivePictures {
 public:
  explicit LivePictures(const LiveSession& session);
  ~LivePictures();
  LivePictures(const LivePictures&) = delete;
  LivePictures& operator=(const LivePictures&) = delete;

  // The newest picture once there is one of a frame after `after` (any frame
  // for none), or whatever is newest after `wait`: null before the first.
  std::shared_ptr<const LivePicture> After(std::optional<std::uint64_t> after,
                                           std::chrono::milliseconds wait);

 private:
  void DrawWhileAsked();
  bool AwaitAsking();
  std::shared_ptr<const LiveFrame> TakeNewFrame();

  const LiveSession& session_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::chrono::steady_clock::time_point lastAsked_;
  std::shared_ptr<const LivePicture> newest_;
  std::optional<std::uint64_t> taken_;  // the newest frame a thread has taken to draw
  bool stopping_ = false;
  std::vector<std::thread> drawing_;
};

}  // namespace sim
