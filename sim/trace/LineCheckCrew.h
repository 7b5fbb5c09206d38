// Checks the lines of a block at once on a few threads of its own while the
// caller goes on, so that a reader's checks keep up with its reads.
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

  // Starts CheckTraceLine of each line into checks, of the same size, which
  // nobody else touches until Finish, after the checks started before are
  // made. Without helpers, or for a few lines, the checks are made before
  // Start returns.
  void Start(std::span<const std::string_view> lines, std::span<TraceLineCheck> checks);
  // Returns when the started checks are all made; before what they check and
  // where they go is gone.
  void Finish();

 private:
  void Help(std::size_t part);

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
