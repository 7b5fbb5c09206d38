#include "sim/trace/TraceRecorder.h"

#include <exception>
#include <stdexcept>
#include <type_traits>

#include "sim/trace/EventRecords.h"
#include "sim/trace/LineBuffer.h"
#include "sim/trace/TraceLines.h"

namespace sim {

namespace {

// A batch goes to the encoders once its records hold this much: some
// thousand calls, large enough that the threads meet seldom.
constexpr std::size_t batchBytes = std::size_t{1} << 17;
// Batches in flight at most; the run's thread waits for a free one beyond.
constexpr std::size_t ringBatches = 16;
// Encoding is most of the trace's cost; two threads keep pace with the run.
constexpr std::size_t encoderThreads = 2;

}  // namespace

struct TraceRecorder::Batch {
  EventRecords records;
  LineBuffer lines;
  // Where in lines each trace frame ends, for a compressed trace's frames.
  std::vector<std::size_t> frameEnds;
  bool encoded = false;
};

TraceRecorder::TraceRecorder(std::filesystem::path path, bool compressed, WriteOut writeOut)
    : file_(std::move(path), compressed), writeOut_(writeOut) {
  for (std::size_t i = 0; i < ringBatches; ++i) {
    ring_.push_back(std::make_unique<Batch>());
  }
  filling_ = ring_.front().get();
  // A thread the system cannot start leaves those started to end here.
  try {
    for (std::size_t i = 0; i < encoderThreads; ++i) {
      threads_.emplace_back([this] { Encode(); });
    }
    threads_.emplace_back([this] { Write(); });
  } catch (...) {
    Stop();
    throw;
  }
}

TraceRecorder::~TraceRecorder() {
  Stop();
}

void TraceRecorder::Add(const Event& event) {
  filling_->records.Add(event);
  if (filling_->records.Bytes() >= batchBytes) {
    HandOver();
  }
}

void TraceRecorder::Add(const FrameSnapshot& snapshot) {
  filling_->records.Add(snapshot);
  if (filling_->records.Bytes() >= batchBytes) {
    HandOver();
  }
}

void TraceRecorder::AddLine(std::string_view line) {
  filling_->records.AddLine(line);
}

void TraceRecorder::Check() {
  std::lock_guard lock(mutex_);
  if (!failure_.empty()) {
    throw std::runtime_error(failure_);
  }
}

void TraceRecorder::Commit() {
  if (!filling_->records.Empty()) {
    HandOver();
  }
  Stop();
  Check();
  file_.Commit();
}

// Gives the encoders the batch being filled and waits, if need be, for the
// next one to be free.
void TraceRecorder::HandOver() {
  std::unique_lock lock(mutex_);
  ++handedOver_;
  filled_.notify_one();
  room_.wait(lock, [this] { return handedOver_ - written_ < ring_.size(); });
  filling_ = ring_[handedOver_ % ring_.size()].get();
}

// The threads finish what was handed over and end.
void TraceRecorder::Stop() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  filled_.notify_all();
  encoded_.notify_all();
  for (std::thread& thread : threads_) {
    if (thread.joinable()) {
      thread.join();
    }
  }
}

void TraceRecorder::Encode() {
  NativeEvent call;
  std::unique_lock lock(mutex_);
  for (;;) {
    filled_.wait(lock, [this] { return taken_ < handedOver_ || stopping_; });
    if (taken_ == handedOver_) {
      return;
    }
    Batch& batch = *ring_[taken_++ % ring_.size()];
    lock.unlock();
    try {
      batch.lines.Clear();
      batch.frameEnds.clear();
      batch.records.ForEach(call, [&batch](const auto& item) {
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, std::string_view>) {
          batch.lines.Append(item);
        } else {
          AppendTraceLine(batch.lines, item);
        }
        batch.lines.Append("\n");
        if constexpr (std::is_same_v<std::decay_t<decltype(item)>, FrameSnapshot>) {
          batch.frameEnds.push_back(batch.lines.Size());
        }
      });
      batch.records.Clear();
    } catch (const std::exception& error) {
      Fail(error.what());
    }
    lock.lock();
    batch.encoded = true;
    encoded_.notify_all();
  }
}

// Batches in the order they were handed over; after a failure they are only freed.
void TraceRecorder::Write() {
  std::unique_lock lock(mutex_);
  for (;;) {
    encoded_.wait(lock, [this] {
      return ring_[written_ % ring_.size()]->encoded || (stopping_ && written_ == handedOver_);
    });
    Batch& batch = *ring_[written_ % ring_.size()];
    if (!batch.encoded) {
      return;
    }
    const bool failed = !failure_.empty();
    lock.unlock();
    if (!failed) {
      try {
        WriteBatch(batch);
      } catch (const std::exception& error) {
        Fail(error.what());
      }
    }
    lock.lock();
    batch.encoded = false;
    ++written_;
    room_.notify_one();
  }
}

// Each trace frame's end is where a compressed trace may end a zstd frame;
// a plain one takes the batch in one write.
void TraceRecorder::WriteBatch(const Batch& batch) {
  const std::string_view lines = batch.lines.View();
  std::size_t done = 0;
  if (file_.Compressed()) {
    for (std::size_t end : batch.frameEnds) {
      file_.Write(lines.substr(done, end - done));
      file_.EndOfTraceFrame();
      done = end;
    }
  }
  file_.Write(lines.substr(done));
  if (writeOut_ == WriteOut::AsWritten) {
    file_.StartWriteOut();
  }
  file_.Check();
}

void TraceRecorder::Fail(std::string reason) {
  std::lock_guard lock(mutex_);
  if (failure_.empty()) {
    failure_ = std::move(reason);
  }
}

}  // namespace sim
