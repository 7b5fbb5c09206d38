#include "sim/trace/TraceChunksAhead.h"

#include <optional>

namespace sim {

namespace {

constexpr std::size_t chunksAhead = 2;

}  // namespace

TraceChunksAhead::TraceChunksAhead(TraceChunkSource& source, LineCheckCrew* crew)
    : source_(source), crew_(crew), maker_([this] { Make(); }) {}

TraceChunksAhead::~TraceChunksAhead() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  changed_.notify_all();
  maker_.join();
}

void TraceChunksAhead::Next(TraceChunk& chunk) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return made_ || !ready_.empty(); });
  if (ready_.empty()) {
    chunk.size = 0;
    chunk.failure.clear();
    chunk.lines.clear();
    return;
  }
  std::swap(chunk, ready_.front());
  spare_.push_back(std::move(ready_.front()));
  ready_.pop_front();
  lock.unlock();
  changed_.notify_all();
}

// Until the end of the trace or a failure, whose chunk is the last. With a
// crew, each chunk is made while the crew checks the one before, which is
// handed on when its checks are made.
void TraceChunksAhead::Make() {
  std::optional<TraceChunk> checking;
  for (;;) {
    TraceChunk chunk;
    bool stop = false;
    {
      std::unique_lock lock(mutex_);
      changed_.wait(lock, [this] { return stopping_ || ready_.size() < chunksAhead; });
      stop = stopping_;
      if (!spare_.empty()) {
        chunk = std::move(spare_.front());
        spare_.pop_front();
      }
    }
    if (!stop) {
      source_.Next(chunk);
    }
    if (checking) {
      crew_->Finish();
      if (!stop) {
        HandOn(std::move(*checking), false);
      }
      checking.reset();
    }
    const bool last = chunk.size == 0;
    if (stop) {
      return;
    }
    if (crew_ != nullptr && !last) {
      chunk.StartChecks(*crew_);
      checking = std::move(chunk);
    } else {
      HandOn(std::move(chunk), last);
    }
    if (last) {
      return;
    }
  }
}

void TraceChunksAhead::HandOn(TraceChunk chunk, bool last) {
  {
    std::lock_guard lock(mutex_);
    ready_.push_back(std::move(chunk));
    made_ = last;
  }
  changed_.notify_all();
}

}  // namespace sim
