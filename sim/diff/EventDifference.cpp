/*
 * Finds the first field in which two events differ, in one pass over the request fields and, if
 * that finds nothing, one over the answer fields. FirstOfSide takes the fields in reading order
 * and gives each to a FieldWalk, which descends through objects and arrays to the first differing
 * leaf of the wanted side and reports its path with both values. The event kind decides which side
 * a field belongs to.
 */
#include "sim/diff/EventDifference.h"

#include <algorithm>
#include <set>
#include <string_view>
#include <vector>

namespace sim {

namespace {

using nlohmann::json;

enum class FieldSide : unsigned char { Request, Answer, Ignored };

// Each kind's fields in the order of docs/simulator.md; a field not listed
// comes after them, in name order.
std::vector<std::string_view> ReadingOrder(std::string_view kind) {
  if (kind == "native") {
    // With args ahead of slots, a changed argument is reported by its decoded value and not by its
    // raw slot.
    return {"frame", "event", "name", "hash", "args", "slots", "result", "error"};
  }
  if (kind == "key") {
    return {"frame", "event", "code", "down"};
  }
  if (kind == "wait") {
    return {"frame", "event", "ms"};
  }
  if (kind == "frame") {
    return {"frame",  "event",      "time_scale", "filter",  "scripted_cams", "view",
            "player", "hud_hidden", "draws",      "timer_a", "timer_b"};
  }
  if (kind == "header") {
    return {"event", "format", "version", "frames", "frame_ms", "window", "simulator"};
  }
  return {"frame", "event"};
}

FieldSide SideOfField(std::string_view kind, std::string_view field) {
  if (field == "frame" || field == "event") {
    return FieldSide::Request;  // where and what the plug-in did
  }
  if (kind == "header") {
    // A newer simulator that runs the same way writes the same trace.
    return field == "simulator" ? FieldSide::Ignored : FieldSide::Answer;
  }
  if (kind == "frame") {
    return FieldSide::Answer;
  }
  if (kind == "native") {
    // "args" holds requests but for its out-values: see ArgumentSide.
    return field == "result" || field == "error" ? FieldSide::Answer : FieldSide::Request;
  }
  if (kind == "key") {
    return field == "down" ? FieldSide::Answer : FieldSide::Request;
  }
  return FieldSide::Request;
}

std::vector<std::string> FieldsInReadingOrder(std::string_view kind, const json& a, const json& b) {
  std::vector<std::string_view> order = ReadingOrder(kind);
  std::vector<std::string> fields;
  for (std::string_view field : order) {
    if (a.contains(field) || b.contains(field)) {
      fields.emplace_back(field);
    }
  }
  // A set, so that an unlisted key held by both events is taken once, in name order.
  std::set<std::string> rest;
  for (const json* event : {&a, &b}) {
    for (const auto& item : event->items()) {
      if (std::find(order.begin(), order.end(), item.key()) == order.end()) {
        rest.insert(item.key());
      }
    }
  }
  fields.insert(fields.end(), rest.begin(), rest.end());
  return fields;
}

// A null pointer stands for a missing value throughout the walk: looking into a missing parent or
// a non-object gives null again, so callers need no checks of their own.
const json* Member(const json* value, const std::string& key) {
  if (value == nullptr || !value->is_object()) {
    return nullptr;
  }
  auto found = value->find(key);
  return found == value->end() ? nullptr : &*found;
}

const json* Element(const json* value, std::size_t index) {
  if (value == nullptr || !value->is_array() || index >= value->size()) {
    return nullptr;
  }
  return &(*value)[index];
}

std::optional<json> Copy(const json* value) {
  // A missing value becomes an empty optional, while a JSON null held by the event stays a value.
  return value == nullptr ? std::nullopt : std::optional<json>(*value);
}

// Finds the first leaf of one side in which two field values differ. A native's
// argument {"out": V} is a request for an out-argument whose V the world wrote.
class FieldWalk {
 public:
  // Keeps only a view of the kind, whose text must outlive the walk.
  FieldWalk(std::string_view kind, Side wanted) : kind_(kind), wanted_(wanted) {}

  std::optional<FieldDifference> Field(const std::string& field, const json* a, const json* b) {
    FieldSide side = SideOfField(kind_, field);
    if (side == FieldSide::Ignored) {
      return std::nullopt;
    }
    inArguments_ = kind_ == "native" && field == "args";
    std::string path = field;
    Walk(a, b, path, side == FieldSide::Answer ? Side::Answer : Side::Request, 0);
    // Moves the result out, so a FieldWalk serves for one field.
    return std::move(found_);
  }

 private:
  // False means no difference on the wanted side, not that the values are equal. For args [5,
  // {"out": 7}] against [5, {"out": 9}], the answer pass goes through "args" and "args[1]" and
  // stops at "args[1].out" with 7 and 9; the request pass reaches the same leaf, skips it and goes
  // on.
  bool Walk(const json* a, const json* b, std::string& path, Side side, int depth) {
    if (a != nullptr && b != nullptr && *a == *b) {
      return false;
    }
    bool objects = a != nullptr && b != nullptr && a->is_object() && b->is_object();
    bool arrays = a != nullptr && b != nullptr && a->is_array() && b->is_array();
    if (objects) {
      std::set<std::string> keys;
      for (const json* value : {a, b}) {
        for (const auto& item : value->items()) {
          keys.insert(item.key());
        }
      }
      for (const std::string& key : keys) {
        // Depth 0 is the args value and depth 1 an argument in it, so only an "out" directly
        // inside an argument turns to the answer side; a deeper "out" keeps the side of its
        // parent.
        Side child = inArguments_ && depth == 1 && key == "out" ? Side::Answer : side;
        if (Descend(Member(a, key), Member(b, key), path, "." + key, child, depth)) {
          return true;
        }
      }
      return false;
    }
    if (arrays) {
      // Runs to the longer length: [1, 2] against [1, 2, 3] differs at "[2]", where the first
      // value is none.
      for (std::size_t i = 0; i < std::max(a->size(), b->size()); ++i) {
        if (Descend(Element(a, i), Element(b, i), path, "[" + std::to_string(i) + "]", side,
                    depth)) {
          return true;
        }
      }
      return false;
    }
    // Reached when a value is missing, the types differ or a scalar differs: here the values are
    // reported whole, as when an object meets a number.
    if (side != wanted_) {
      return false;
    }
    found_ = FieldDifference{side, path, Copy(a), Copy(b)};
    return true;
  }

  bool Descend(const json* a, const json* b, std::string& path, const std::string& step, Side side,
               int depth) {
    std::size_t length = path.size();
    path += step;
    bool found = Walk(a, b, path, side, depth + 1);
    // Cuts the step off again so that the next sibling starts from the parent's path; found_
    // already holds its own copy.
    path.resize(length);
    return found;
  }

  std::string_view kind_;
  Side wanted_;
  bool inArguments_ = false;
  std::optional<FieldDifference> found_;
};

std::optional<FieldDifference> FirstOfSide(const json& a, const json& b, Side wanted) {
  // The kind of one event is enough: "event" is a request field in every kind, so differing kinds
  // are caught by the request pass and the answer pass only meets events of one kind.
  std::string kind = a.value("event", "");
  for (const std::string& field : FieldsInReadingOrder(kind, a, b)) {
    FieldWalk walk(kind, wanted);
    if (auto difference = walk.Field(field, Member(&a, field), Member(&b, field))) {
      return difference;
    }
  }
  return std::nullopt;
}

}  // namespace

std::optional<FieldDifference> FirstRequestDifference(const json& a, const json& b) {
  if (a == b) {
    return std::nullopt;
  }
  return FirstOfSide(a, b, Side::Request);
}

std::optional<FieldDifference> FirstDifference(const json& a, const json& b) {
  if (auto request = FirstRequestDifference(a, b)) {
    return request;
  }
  // Unequal events can still give none, as when only the header's "simulator" differs.
  return a == b ? std::nullopt : FirstOfSide(a, b, Side::Answer);
}

}  // namespace sim
