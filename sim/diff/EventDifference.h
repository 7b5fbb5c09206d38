// Where two trace events differ, field by field, and whose part of the event
// that field is: the plug-in's request or the world's answer.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace sim {

enum class Side : unsigned char {
  // The plug-in's: the event's kind, which native with which hash, its argument
  // slots and values, which key it reads, how long it waits.
  Request,
  // The world's: results, values written through out-arguments, key states,
  // the frame's state, the run's settings in the header.
  Answer,
};

struct FieldDifference {
  Side side;
  std::string path;                    // "args[1].out", "player.position[2]", "event"
  std::optional<nlohmann::json> a, b;  // none where that event lacks the field
};

// The first field, in the order a reader would look (the event's identity,
// then its arguments as decoded, then the raw slots, then the answers), in
// which the events differ: a request field before any answer field, since it
// is the cause. Numbers compare by value (1 and 1.0 are equal) and objects
// regardless of key order. The header's "simulator" field is never a
// difference. None when the events agree.
std::optional<FieldDifference> FirstDifference(const nlohmann::json& a, const nlohmann::json& b);

// The same, looking at request fields only.
std::optional<FieldDifference> FirstRequestDifference(const nlohmann::json& a,
                                                      const nlohmann::json& b);

}  // namespace sim
