// The viewer's replays in one bounded queue, apart from its other routes: a few
// run at once, a few more wait their turn, and a request beyond those is
// refused at once, so that pictures never hold every thread the server answers
// on. A request whose client has gone, or that waits while the viewer stops,
// gives up its place.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>

namespace sim::view {

// A picture not drawn, with the HTTP status that says why.
struct PictureRefused : std::runtime_error {
  PictureRefused(int httpStatus, const std::string& reason)
      : std::runtime_error(reason), status(httpStatus) {}
  int status;
};

class ReplayQueue {
 public:
  static constexpr std::size_t running = 3;
  static constexpr std::size_t waiting = 3;

  class Turn {
   public:
    explicit Turn(ReplayQueue& queue) : queue_(&queue) {}
    ~Turn();
    Turn(const Turn&) = delete;
    Turn& operator=(const Turn&) = delete;

   private:
    ReplayQueue* queue_;
  };

  ReplayQueue();
  ~ReplayQueue();
  ReplayQueue(const ReplayQueue&) = delete;
  ReplayQueue& operator=(const ReplayQueue&) = delete;

  // Waits for a turn to replay, for the client on socket `client` (-1: none).
  // Throws PictureRefused: 503 when the queue is full, when the client has gone
  // or when the viewer stops.
  Turn Wait(int client);
  // Wakes every waiter and gives no turn from now on.
  void Stop();
  // Readable once stopped, for a replay to poll on beside its answer.
  int StopDescriptor() const { return stopped_[0]; }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::size_t replaying_ = 0;
  std::size_t queued_ = 0;
  bool stopping_ = false;
  int stopped_[2] = {-1, -1};
};

}  // namespace sim::view
