// Checks the lines of a block at once on a few threads of its own and the
// caller's, so that a reader's checks keep up with its reads.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <span>
#include <string_view>
#include <thread>
#include <vector>

#include "sim/trace/TraceLineCheck.h"

namespace sim {

class LineCheckCrew {
 public:
  // With one helper thread fewer than the machine's cores, at most `mostHelpers`.
  explicit LineCheckCrew(unsigned mostHelpers);
  ~LineCheckCrew();
  LineCheckCrew(const LineCheckCrew&) = delete;
  LineCheckCrew& operator=(const LineCheckCrew&) = delete;

  // CheckTraceLine of each line into checks, of the same size; returns when all are done.
  void CheckAll(std::span<const std::string_view> lines, std::span<TraceLineCheck> checks);

 private:
  void Help(std::size_t part);
  void CheckPart(std::size_t part);

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable done_;
  std::span<const std::string_view> lines_;
  std::span<TraceLineCheck> checks_;
  std::uint64_t round_ = 0;
  std::size_t busy_ = 0;
  bool stopping_ = false;
  std::vector<std::thread> helpers_;
};

}  // namespace sim
