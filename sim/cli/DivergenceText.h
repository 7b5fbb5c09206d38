// A divergence of two traces in words, as the diff and check commands print it.
#pragma once

#include <string>

#include "sim/diff/TraceDiff.h"

namespace sim {

// What the two traces are called in the words: "A" and "B", or "golden" and "run".
struct TraceNames {
  std::string a = "A";
  std::string b = "B";
};

// "frame 450, event 4: answer GET_CHAR_HEALTH args[1].out: 140 in A (line
// 19870), 130 in B (line 19870)", or "B ends at line 12, frame 1; A goes on at
// line 13: frame 2, event 0, GET_PLAYER_ID".
std::string DescribeDivergence(const Divergence& divergence, const TraceNames& names);

// Each side's line as written, indented and named: "  A: {...}\n  B: {...}\n";
// nothing for a side that ended.
std::string QuoteDivergentLines(const Divergence& divergence, const TraceNames& names);

// What the plug-in did after a different answer: "then request: ...", "then B
// ends at ...", or that its requests agree to the end. Empty when the first
// divergence is not an answer.
std::string DescribeFollowingRequest(const TraceDiff& diff, const TraceNames& names);

// Both on one line, for a line per scenario.
std::string DescribeDiffInOneLine(const TraceDiff& diff, const TraceNames& names);

}  // namespace sim
