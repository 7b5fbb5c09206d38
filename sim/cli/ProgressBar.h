// A progress bar on standard error, drawn only when that is a terminal and
// only once the run has taken more than a second.
#pragma once

#include <chrono>
#include <cstdint>

namespace sim {

class ProgressBar {
 public:
  explicit ProgressBar(std::uint64_t totalFrames);
  ~ProgressBar();
  ProgressBar(const ProgressBar&) = delete;
  ProgressBar& operator=(const ProgressBar&) = delete;

  void Update(std::uint64_t framesDone);

 private:
  using Clock = std::chrono::steady_clock;

  std::uint64_t total_;
  bool terminal_;
  bool shown_ = false;
  Clock::time_point start_ = Clock::now();
  Clock::time_point lastDrawn_;
};

}  // namespace sim
