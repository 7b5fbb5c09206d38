/*
 * Turns one divergence found by the diff into the place the view marks, with the caller's words
 * moved in unchanged.
 */
#include "sim/view/RunComparison.h"

namespace sim::view {

DivergencePlace PlaceOf(const Divergence& divergence, std::string words) {
  if (divergence.Ended()) {
    const DivergentEvent& goesOn = divergence.a.ended ? divergence.b : divergence.a;
    // The ended trace has no event here, so the other's index stands for both.
    return {goesOn.frame, goesOn.indexInFrame, goesOn.indexInFrame, "", "end", std::move(words)};
  }
  return {divergence.a.frame,
          divergence.a.indexInFrame,
          divergence.b.indexInFrame,
          divergence.path,
          divergence.side == Side::Answer ? "answer" : "request",
          std::move(words)};
}

}  // namespace sim::view
