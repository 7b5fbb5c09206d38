/*
 * Hands out turns under one mutex: Wait counts a request as queued, then as replaying, and the
 * Turn's destructor frees the place, so the queue must outlive its turns.
 */
#include "sim/view/ReplayQueue.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "sim/view/ClientSocket.h"

namespace sim::view {

namespace {

// How often a waiting request looks whether its client is still there.
constexpr auto clientCheck = std::chrono::milliseconds(100);

}  // namespace

ReplayQueue::Turn::~Turn() {
  {
    std::lock_guard lock(queue_->mutex_);
    --queue_->replaying_;
  }
  queue_->changed_.notify_one();
}

ReplayQueue::ReplayQueue() {
  if (pipe2(stopped_, O_CLOEXEC) != 0) {
    throw std::runtime_error(std::string("cannot make the replays' stop pipe: ") +
                             std::strerror(errno));
  }
}

ReplayQueue::~ReplayQueue() {
  close(stopped_[0]);
  close(stopped_[1]);
}

ReplayQueue::Turn ReplayQueue::Wait(int client) {
  std::unique_lock lock(mutex_);
  if (replaying_ >= running && queued_ >= waiting) {
    throw PictureRefused(503, "too many pictures asked for at once: ask again later");
  }
  ++queued_;
  // A client's leaving signals nothing here, so the wait is timed to look again.
  while (!stopping_ && replaying_ >= running && !(client >= 0 && ClientGone(client))) {
    changed_.wait_for(lock, clientCheck);
  }
  --queued_;
  if (stopping_) {
    throw PictureRefused(503, "the viewer is stopping");
  }
  // Not stopping and still full, so only a lost client can have ended the loop.
  if (replaying_ >= running) {
    throw PictureRefused(503, "the client has gone");
  }
  ++replaying_;
  return Turn(*this);
}

void ReplayQueue::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  // Nothing here reads the byte back, so the pipe stays readable for every replay that polls it.
  const char stop = 1;
  while (write(stopped_[1], &stop, 1) < 0 && errno == EINTR) {
  }
}

}  // namespace sim::view
