/*
 * Extracts an event's kind, frame and name without building the JSON value. ReadEventFacts runs
 * the parser over a line with FactsReader as its listener and throws when a needed field is
 * missing; NotedFacts takes the same facts from a check already made. Both drop the name of
 * anything but a native and the frame of a header, so callers can treat their results alike.
 */
#include "sim/diff/EventFacts.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

namespace sim {

namespace {

using nlohmann::json;

// Notes the top-level fields it needs as the parser passes them.
class FactsReader : public nlohmann::json_sax<json> {
 public:
  EventFacts facts;
  bool object = false;
  bool kindIsText = false;
  bool frameIsNumber = false;
  std::string error;

  bool null() override { return Other(); }
  bool boolean(bool) override { return Other(); }
  bool number_integer(number_integer_t) override { return Other(); }
  // Only a non-negative whole number counts as a frame; -1 or 12.0 arrives through another
  // callback and clears frameIsNumber.
  bool number_unsigned(number_unsigned_t value) override {
    if (!AtTop("frame")) {
      return Other();
    }
    facts.frame = value;
    frameIsNumber = true;
    return true;
  }
  bool number_float(number_float_t, const string_t&) override { return Other(); }
  bool string(string_t& value) override {
    if (AtTop("event")) {
      facts.kind = value;
      kindIsText = true;
      return true;
    }
    if (AtTop("name")) {
      facts.name = value;
      return true;
    }
    return Other();
  }
  bool binary(binary_t&) override { return Other(); }
  bool start_object(std::size_t) override {
    // Only a value opened at depth 0 sets this, so an object inside a top-level array does not
    // make the line an event.
    object = object || depth_ == 0;
    // Called before the depth grows, while AtTop still matches: an object given as "frame" thus
    // counts as a value of the wrong type.
    Other();
    ++depth_;
    return true;
  }
  bool key(string_t& name) override {
    // Keys of nested objects are not kept, so in "args": [{"name": "x"}] the inner name neither
    // matches AtTop nor replaces the key.
    if (depth_ == 1) {
      key_ = name;
    }
    return true;
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    Other();
    ++depth_;
    return true;
  }
  bool end_array() override {
    --depth_;
    return true;
  }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception&) override {
    error = "not JSON (column " + std::to_string(position) + ")";
    // Returning false makes sax_parse fail, and ReadEventFacts then throws with this text.
    return false;
  }

 private:
  bool AtTop(std::string_view name) const { return depth_ == 1 && key_ == name; }

  // A value of another type in one of the fields: a field met twice counts as
  // met last, as when the event is built.
  bool Other() {
    if (AtTop("frame")) {
      frameIsNumber = false;
    } else if (AtTop("event")) {
      kindIsText = false;
    } else if (AtTop("name")) {
      facts.name.reset();
    }
    return true;
  }

  int depth_ = 0;
  std::string key_;
};

}  // namespace

EventFacts ReadEventFacts(std::string_view line) {
  FactsReader reader;
  if (!json::sax_parse(line, &reader)) {
    throw std::invalid_argument(reader.error);
  }
  if (!reader.object || !reader.kindIsText) {
    throw std::invalid_argument("no \"event\" kind");
  }
  // The flag is tested, not facts.frame, which keeps its old number when a later "frame" of
  // another type overrides it.
  if (reader.facts.kind != "header" && !reader.frameIsNumber) {
    throw std::invalid_argument("no \"frame\" number");
  }
  if (reader.facts.kind != "native") {
    reader.facts.name.reset();
  }
  if (reader.facts.kind == "header") {
    reader.facts.frame.reset();
  }
  return std::move(reader.facts);
}

std::optional<NotedEventFacts> NotedFacts(const TraceLineCheck& check) {
  // A missing kind or frame gives none instead of an error, leaving the caller to read the line
  // with ReadEventFacts, which can say what is wrong.
  if (!check.kind || (*check.kind != "header" && !check.frame)) {
    return std::nullopt;
  }
  NotedEventFacts facts{*check.kind, check.frame, check.name};
  if (facts.kind != "native") {
    facts.name.reset();
  }
  if (facts.kind == "header") {
    facts.frame.reset();
  }
  return facts;
}

}  // namespace sim
