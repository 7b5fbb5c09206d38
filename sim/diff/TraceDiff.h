// The first place where two traces part, found by reading both in step in
// constant memory: the event, the field, and whether the world answered
// differently or the plug-in asked for something else; after a different
// answer, also what the plug-in then did differently.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "sim/diff/EventDifference.h"

namespace sim {

// One trace's side of a divergence.
struct DivergentEvent {
  // The trace has no event here: it ended, after `line` lines.
  bool ended = false;
  // The event's line, counting from 1 (the trace's last line when it ended).
  std::uint64_t line = 0;
  // The event's frame (the last event's when the trace ended); none for the header.
  std::optional<std::uint64_t> frame;
  // The event's place among all events of its frame, counting from 0.
  std::uint64_t indexInFrame = 0;
  std::string text;                     // the line as written; empty when ended
  nlohmann::json event;                 // the line's event; null when ended
  std::optional<nlohmann::json> value;  // the differing field's; none when absent
};

struct Divergence {
  // Side::Request or Side::Answer when the events differ; meaningless when a trace ended.
  Side side = Side::Request;
  std::string path;  // of the differing field, "args[1].out"; empty when a trace ended
  DivergentEvent a, b;

  bool Ended() const { return a.ended || b.ended; }
};

struct TraceDiff {
  // None when the traces agree.
  std::optional<Divergence> first;
  // After a different answer: the plug-in's first different request, or where
  // a trace ends first; none when its requests agree to the end of both.
  std::optional<Divergence> request;
  // Up to DiffOptions::context events compared before `first`, as A has them.
  struct Line {
    std::uint64_t number;
    std::string text;
  };
  std::vector<Line> context;
};

struct DiffOptions {
  std::size_t context = 0;
  // Compare only the calls of these natives (by name); empty compares every event.
  std::set<std::string, std::less<>> only;
};

// Throws TraceReadError naming the file and line when a trace cannot be read,
// is of a newer format, or has a line that is not a trace event.
TraceDiff DiffTraces(const std::filesystem::path& a, const std::filesystem::path& b,
                     const DiffOptions& options);

// What an event is, in a word or two: "GET_CHAR_HEALTH", "native 0x0badf00d",
// "key 9", "wait", "frame state", "header".
std::string EventSubject(const nlohmann::json& event);

}  // namespace sim
