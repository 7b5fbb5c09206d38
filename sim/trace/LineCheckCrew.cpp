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

void LineCheckCrew::CheckAll(std::span<const std::string_view> lines,
                             std::span<TraceLineCheck> checks) {
  if (helpers_.empty() || lines.size() < fewLines) {
    std::transform(lines.begin(), lines.end(), checks.begin(), CheckTraceLine);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    lines_ = lines;
    checks_ = checks;
    busy_ = helpers_.size();
    ++round_;
  }
  wake_.notify_all();
  // The caller takes the last part.
  CheckPart(helpers_.size());
  std::unique_lock lock(mutex_);
  done_.wait(lock, [this] { return busy_ == 0; });
}

void LineCheckCrew::Help(std::size_t part) {
  std::uint64_t seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this, seen] { return stopping_ || round_ != seen; });
    if (stopping_) {
      return;
    }
    seen = round_;
    lock.unlock();
    CheckPart(part);
    lock.lock();
    if (--busy_ == 0) {
      done_.notify_one();
    }
  }
}

// Of the lines cut into one part for each helper and one for the caller.
// The spans are set before the round starts and not changed until it ends.
void LineCheckCrew::CheckPart(std::size_t part) {
  const std::size_t parts = helpers_.size() + 1;
  const std::size_t begin = lines_.size() * part / parts;
  const std::size_t end = lines_.size() * (part + 1) / parts;
  for (std::size_t i = begin; i < end; ++i) {
    checks_[i] = CheckTraceLine(lines_[i]);
  }
}

}  // namespace sim
