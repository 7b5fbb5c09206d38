/*
 * Draws a bar on one terminal line, redrawn in place by Update and wiped by the destructor, so
 * later output starts on a clear line.
 */
#include "sim/cli/ProgressBar.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace sim {

namespace {

constexpr auto quietFor = std::chrono::seconds(1);
constexpr auto redrawEvery = std::chrono::milliseconds(100);
constexpr std::uint64_t barWidth = 40;

}  // namespace

ProgressBar::ProgressBar(std::uint64_t totalFrames)
    : total_(totalFrames), terminal_(isatty(STDERR_FILENO) != 0) {}

ProgressBar::~ProgressBar() {
  if (shown_) {
    std::fputs("\r\033[K", stderr);
  }
}

// A total of 0 draws nothing, which also keeps the division below defined.
void ProgressBar::Update(std::uint64_t framesDone) {
  if (!terminal_ || total_ == 0) {
    return;
  }
  Clock::time_point now = Clock::now();
  // lastDrawn_ holds no real time until the first draw, hence the test of shown_.
  if (now - start_ < quietFor || (shown_ && now - lastDrawn_ < redrawEvery)) {
    return;
  }
  shown_ = true;
  lastDrawn_ = now;
  // Multiplied before dividing, to keep the fraction: 150 of 600 frames gives 10 of 40 cells.
  std::uint64_t filled = framesDone * barWidth / total_;
  std::string bar(filled, '#');
  bar.resize(barWidth, '.');
  std::fprintf(stderr, "\r[%s] %llu/%llu frames", bar.c_str(),
               static_cast<unsigned long long>(framesDone),
               static_cast<unsigned long long>(total_));
  std::fflush(stderr);
}

}  // namespace sim
