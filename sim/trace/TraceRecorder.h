// A run's trace written alongside the run: the run's thread only copies each
// item into a batch of records (sim/trace/EventRecords.h); full batches go,
// through a bounded ring, to encoder threads that turn them into lines, and a
// writer thread hands the lines to the file in the run's order. The file's
// bytes are those the same items written on one thread would give.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/scripthook/Events.h"
#include "sim/trace/TraceFile.h"
#include "sim/world/FrameSnapshot.h"

namespace sim {

// When the trace's bytes are handed to the disk.
enum class WriteOut : unsigned char {
  // By the system in its own time, or by a flush at the end.
  Deferred,
  // Started as each batch is written, so that a flush at the end has little left to do.
  AsWritten,
};

class TraceRecorder {
 public:
  // Throws std::runtime_error naming the file when it cannot be created.
  TraceRecorder(std::filesystem::path path, bool compressed, WriteOut writeOut);
  // Stops the threads; the file is removed unless Commit ran.
  ~TraceRecorder();
  TraceRecorder(const TraceRecorder&) = delete;
  TraceRecorder& operator=(const TraceRecorder&) = delete;

  void Add(const Event& event);
  // The trace frame's last line.
  void Add(const FrameSnapshot& snapshot);
  void AddLine(std::string_view line);
  // Throws std::runtime_error once writing or encoding has failed.
  void Check();
  // Writes all, closes the file and gives it its name; throws
  // std::runtime_error on failure.
  void Commit();

 private:
  struct Batch;

  void HandOver();
  void Stop();
  void Encode();
  void Write();
  void WriteBatch(const Batch& batch);
  void Fail(std::string reason);

  TraceFile file_;
  WriteOut writeOut_;
  std::vector<std::unique_ptr<Batch>> ring_;
  Batch* filling_;  // the run's thread's, until handed over

  std::mutex mutex_;
  std::condition_variable room_;     // for the run's thread: a batch is free
  std::condition_variable filled_;   // for the encoders: a batch to encode
  std::condition_variable encoded_;  // for the writer: the next batch is encoded
  // Batches handed over, taken by an encoder and written, since the start;
  // batch n lives at ring_[n % ring_.size()].
  std::uint64_t handedOver_ = 0;
  std::uint64_t taken_ = 0;
  std::uint64_t written_ = 0;
  bool stopping_ = false;
  std::string failure_;  // the first, empty while none

  std::vector<std::thread> threads_;
};

}  // namespace sim
