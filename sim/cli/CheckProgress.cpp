/*
 * Prints result lines in suite order although the workers finish in any order, and keeps a
 * progress line on a terminal. Started and Finished take the mutex, and the drawing helpers rely
 * on their caller for it.
 */
#include "sim/cli/CheckProgress.h"

#include <unistd.h>

#include <cstdio>

namespace sim {

CheckProgress::CheckProgress(std::size_t scenarios)
    : lines_(scenarios), terminal_(isatty(STDERR_FILENO) != 0) {}

CheckProgress::~CheckProgress() {
  ClearProgress();
}

void CheckProgress::Started() {
  std::lock_guard lock(mutex_);
  ++running_;
  DrawProgress();
}

void CheckProgress::Finished(std::size_t index, std::string line) {
  std::lock_guard lock(mutex_);
  --running_;
  ++finished_;
  lines_[index] = std::move(line);
  ClearProgress();
  // Prints as far as the lines have no gap. If 2 finishes first it is held; 0 then prints alone,
  // and 1 prints itself and 2.
  for (; printed_ < lines_.size() && lines_[printed_]; ++printed_) {
    std::printf("%s\n", lines_[printed_]->c_str());
    lines_[printed_].reset();
  }
  std::fflush(stdout);
  DrawProgress();
}

void CheckProgress::DrawProgress() {
  if (terminal_ && finished_ < lines_.size()) {
    std::fprintf(stderr, "\r\033[Kchecked %zu of %zu scenarios, %zu running", finished_,
                 lines_.size(), running_);
    std::fflush(stderr);
  }
}

void CheckProgress::ClearProgress() {
  if (terminal_) {
    std::fputs("\r\033[K", stderr);
  }
}

}  // namespace sim
