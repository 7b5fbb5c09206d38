/*
 * Splits a block of lines into one contiguous range per helper thread. Start publishes the block
 * under the mutex and raises round_, which wakes the helpers; each lowers busy_ once its range is
 * checked, and the last one wakes whoever waits in Finish or in the next Start.
 */
#include "sim/trace/LineCheckCrew.h"

#include <algorithm>
#include <system_error>

namespace sim {

namespace {

// Fewer lines than this are checked on the caller's thread alone: waking the
// helpers would cost more than it saves.
constexpr std::size_t fewLines = 64;

}  // namespace

LineCheckCrew::LineCheckCrew(unsigned mostHelpers) {
  // The core count may be reported as 0; raising it to 1 keeps cores - 1 from wrapping around.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  for (unsigned part = 0; part < std::min(mostHelpers, cores - 1); ++part) {
    try {
      helpers_.emplace_back([this, part] { Help(part); });
    } catch (const std::system_error&) {
      break;  // no thread to be had: the crew works with those it has
    }
  }
}

LineCheckCrew::~LineCheckCrew() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& helper : helpers_) {
    helper.join();
  }
}

void LineCheckCrew::Start(std::span<const std::string_view> lines,
                          std::span<TraceLineCheck> checks) {
  if (helpers_.empty() || lines.size() < fewLines) {
    std::transform(lines.begin(), lines.end(), checks.begin(), CheckTraceLine);
    return;
  }
  {
    std::unique_lock lock(mutex_);
    // Waiting for the round before means no helper can skip one or see its spans replaced.
    done_.wait(lock, [this] { return busy_ == 0; });
    lines_ = lines;
    checks_ = checks;
    busy_ = helpers_.size();
    ++round_;
  }
  wake_.notify_all();
}

void LineCheckCrew::Finish() {
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return busy_ == 0; });
}

void LineCheckCrew::Help(std::size_t part) {
  std::uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this, seen] { return stopping_ || round_ != seen; });
    // Tested before the round, so one not yet picked up is dropped on destruction.
    if (stopping_) {
      return;
    }
    seen = round_;
    const std::span<const std::string_view> lines = lines_;
    const std::span<TraceLineCheck> checks = checks_;
    lock.unlock();
    // With 100 lines and 3 helpers the ranges are 0-33, 33-66 and 66-100, ends excluded.
    const std::size_t end = lines.size() * (part + 1) / helpers_.size();
    for (std::size_t i = lines.size() * part / helpers_.size(); i < end; ++i) {
      checks[i] = CheckTraceLine(lines[i]);
    }
    lock.lock();
    if (--busy_ == 0) {
      done_.notify_one();
    }
  }
}

}  // namespace sim
