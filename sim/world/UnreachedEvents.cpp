/*
 * Counts the key holds and changes that start at or past the end of the run, notes the earliest of
 * them, and puts both into one sentence whose verbs and plurals fit the counts.
 */
#include "sim/world/UnreachedEvents.h"

#include <algorithm>

namespace sim {

namespace {

std::string Counted(std::size_t count, const char* thing) {
  return std::to_string(count) + " " + thing + (count == 1 ? "" : "s");
}

}  // namespace

std::optional<std::string> UnreachedEvents(const Scenario& scenario, std::uint64_t frames) {
  std::size_t inputs = 0;
  std::size_t changes = 0;
  std::uint64_t first = UINT64_MAX;
  for (const KeyHold& hold : scenario.input) {
    // Frames count from 0, so a run of 40 ends with frame 39 and an event at 40 is missed. A key
    // pressed in time but released later is not counted.
    if (hold.down >= frames) {
      ++inputs;
      first = std::min(first, hold.down);
    }
  }
  for (const WorldChange& change : scenario.changes) {
    if (change.frame >= frames) {
      ++changes;
      first = std::min(first, change.frame);
    }
  }
  if (inputs + changes == 0) {
    return std::nullopt;
  }
  std::string what = inputs == 0 ? Counted(changes, "change")
                     : changes == 0
                         ? Counted(inputs, "input")
                         : Counted(inputs, "input") + " and " + Counted(changes, "change");
  return what + (inputs + changes == 1 ? " starts" : " start") + " after the run's last frame, " +
         std::to_string(frames - 1) + ", and " + (inputs + changes == 1 ? "is" : "are") +
         " ignored (the first at frame " + std::to_string(first) + ")";
}

}  // namespace sim
