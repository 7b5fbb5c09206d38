// A trace's chunks made ahead on a thread of their own, two at most, so that
// reading and decompressing (and, with a crew, checking the lines) go on
// while the reader's caller works through the chunk before.
#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "sim/trace/LineCheckCrew.h"
#include "sim/trace/TraceChunks.h"

namespace sim {

class TraceChunksAhead {
 public:
  // The source and the crew, if any, must outlive this, and nobody else
  // takes the source's chunks meanwhile.
  TraceChunksAhead(TraceChunkSource& source, LineCheckCrew* crew);
  ~TraceChunksAhead();
  TraceChunksAhead(const TraceChunksAhead&) = delete;
  TraceChunksAhead& operator=(const TraceChunksAhead&) = delete;

  // The next chunk, swapped into `chunk`, whose room is made use of again;
  // past the last one, chunks of size 0.
  void Next(TraceChunk& chunk);

 private:
  void Make();
  void HandOn(TraceChunk chunk, bool last);

  TraceChunkSource& source_;
  LineCheckCrew* crew_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<TraceChunk> ready_;
  std::deque<TraceChunk> spare_;
  bool stopping_ = false;
  bool made_ = false;  // the last chunk is made
  std::thread maker_;
};

}  // namespace sim
