// Where two runs part, as the two-run view marks it: the places halvenor-sim
// diff's engine (sim/diff/TraceDiff.h) finds, each with the diff's own words.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "sim/diff/DivergentRanges.h"
#include "sim/diff/TraceDiff.h"

namespace sim::view {

struct DivergencePlace {
  std::optional<std::uint64_t> frame;  // none in the header
  std::uint64_t eventInFrame = 0;      // the row of A's table of the frame's events
  std::uint64_t eventInFrameB = 0;     // the row of B's
  std::string field;                   // "args[1].out"; empty where a trace ends
  std::string side;                    // "answer", "request", or "end" where a trace ends
  std::string words;
};

struct RunDivergence {
  DivergencePlace first;
  // After a different answer: the plug-in's first different request.
  std::optional<DivergencePlace> request;
};

// The first divergence of two runs, and every stretch of frames where they differ.
struct RunComparison {
  std::optional<RunDivergence> first;
  DivergentRanges ranges;
};

// Where a trace ended, the place is where the other one goes on.
DivergencePlace PlaceOf(const Divergence& divergence, std::string words);

}  // namespace sim::view
