// Every stretch of frames where two traces differ, found in one streaming pass
// in constant memory: frames are matched by their number, so a windowed trace
// meets a whole one at its first frame, and frames only one trace holds are
// not compared.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace sim {

struct FrameRange {
  std::uint64_t from = 0;
  std::uint64_t to = 0;  // inclusive
};

struct DivergentRanges {
  std::vector<FrameRange> ranges;
  // The pass stopped at the most ranges asked for: later frames were not compared.
  bool more = false;
};

// A frame differs when one trace holds an event there that the other does not,
// or two events in the same place differ as the diff compares them (a line the
// same to the letter is not read twice). `only` names the natives compared;
// empty compares every event. Throws TraceReadError naming file and line when
// a trace cannot be read or holds a line that is no trace event.
DivergentRanges FindDivergentRanges(const std::filesystem::path& a, const std::filesystem::path& b,
                                    const std::set<std::string, std::less<>>& only,
                                    std::size_t mostRanges);

}  // namespace sim
