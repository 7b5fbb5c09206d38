/*
 * Turns a trace comparison into JSON from the outside in: DiffJson writes the verdict,
 * DivergenceJson a place where the traces part, and EventJson one trace's side of it. Some keys
 * appear only in certain cases, so a reader has to test for them.
 */
#include "sim/diff/DiffJson.h"

namespace sim {

namespace {

using nlohmann::json;

json EventJson(const DivergentEvent& event) {
  json out = {{"line", event.line}};
  out["frame"] = event.frame ? json(*event.frame) : json(nullptr);
  if (event.ended) {
    out["ended"] = true;
    return out;
  }
  out["index"] = event.indexInFrame;
  out["event"] = event.event;
  // Left out where this event lacks the field: null is a value of its own.
  if (event.value) {
    out["value"] = *event.value;
  }
  return out;
}

json DivergenceJson(const Divergence& divergence) {
  // A trace that ran out has no event to describe, so kind and subject then come from the other
  // one.
  const DivergentEvent& present = divergence.a.ended ? divergence.b : divergence.a;
  json out;
  if (divergence.Ended()) {
    out["side"] = "end";
  } else {
    out["side"] = divergence.side == Side::Answer ? "answer" : "request";
    out["path"] = divergence.path;
  }
  out["kind"] = present.event.value("event", "");
  out["subject"] = EventSubject(present.event);
  out["a"] = EventJson(divergence.a);
  out["b"] = EventJson(divergence.b);
  return out;
}

}  // namespace

json DiffJson(const TraceDiff& diff) {
  json out = {{"same", !diff.first.has_value()}};
  if (!diff.first) {
    return out;
  }
  out["first"] = DivergenceJson(*diff.first);
  // After an answer divergence the request key is present even if null; after an end or a request
  // divergence it is absent.
  if (!diff.first->Ended() && diff.first->side == Side::Answer) {
    out["request"] = diff.request ? DivergenceJson(*diff.request) : json(nullptr);
  }
  json context = json::array();
  for (const TraceDiff::Line& line : diff.context) {
    // Parsed so that the event nests as an object, not as a quoted string.
    context.push_back({{"line", line.number}, {"event", json::parse(line.text)}});
  }
  out["context"] = context;
  return out;
}

}  // namespace sim
