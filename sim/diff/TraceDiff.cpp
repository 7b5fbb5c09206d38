#include "sim/diff/TraceDiff.h"

#include <stdexcept>

#include "sim/diff/EventFacts.h"
#include "sim/trace/TraceReader.h"

namespace sim {

namespace {

using nlohmann::json;

struct TraceEvent {
  // The reader's, its text valid until the stream's next line; asExpected
  // when byte for byte the other trace's event.
  TraceReadLine read;
  std::optional<std::uint64_t> frame;
  bool compared = false;
  std::uint64_t indexInFrame = 0;
  json event;  // built only where the line differs from the other trace's
};

// A trace's events in order, each checked and placed in its frame, leaving
// out those the options do not compare.
class EventStream {
 public:
  EventStream(const std::filesystem::path& path, const std::set<std::string, std::less<>>& only)
      : reader_(path), path_(path), only_(only) {}

  // False at the end of the trace. A line byte for byte the same as the
  // other trace's event `twin` is that event again and is not read twice.
  bool Next(TraceEvent& event, const TraceEvent* twin) {
    while (std::optional<TraceReadLine> line = reader_.Next(twin ? &twin->read : nullptr)) {
      lastLine_ = line->number;
      event.read = *line;
      event.event = nullptr;
      if (line->asExpected) {
        event.frame = twin->frame;
        event.compared = twin->compared;
      } else {
        ReadFacts(event);
      }
      Place(event);
      if (event.compared) {
        return true;
      }
    }
    return false;
  }

  DivergentEvent End() const {
    DivergentEvent end;
    end.ended = true;
    end.line = lastLine_;
    end.frame = frame_;
    end.event = nullptr;
    return end;
  }

  // Lines checked ahead for the first of the two traces, whose lines the
  // second's take as checked where they are alike; for both when not every
  // line meets its twin.
  void ReadAhead(AheadChecks checks) { reader_.ReadAhead(checks); }

  // Every event is compared, so that each line of one trace meets the same line of the other.
  bool ComparesAll() const { return only_.empty(); }

  bool Recording() const { return reader_.Header().Recording(); }

  // Beside a recording made in the game, which knows nothing of the world's
  // state: the header and the frame lines are not compared.
  void LeaveOutWorldState() { worldStateLeftOut_ = true; }

 private:
  // As the line's check noted them; a line with escapes in those fields, or
  // that is no trace event, by the JSON library, which names what is wrong.
  void ReadFacts(TraceEvent& event) const {
    if (std::optional<NotedEventFacts> noted = NotedFacts(event.read.check)) {
      event.frame = noted->frame;
      event.compared = !LeftOut(noted->kind) && Compared(noted->name);
      return;
    }
    EventFacts facts = Facts(event.read.text);
    event.frame = facts.frame;
    event.compared = !LeftOut(facts.kind) && Compared(facts.name);
  }

  bool LeftOut(std::string_view kind) const {
    return worldStateLeftOut_ && (kind == "frame" || kind == "header");
  }

  EventFacts Facts(std::string_view text) const {
    try {
      return ReadEventFacts(text);
    } catch (const std::invalid_argument& error) {
      throw TraceReadError(path_.string() + ":" + std::to_string(lastLine_) +
                           ": not a trace event: " + error.what());
    }
  }

  void Place(TraceEvent& event) {
    if (!event.frame) {
      event.indexInFrame = 0;
      return;
    }
    indexInFrame_ = frame_ == event.frame ? indexInFrame_ + 1 : 0;
    frame_ = event.frame;
    event.indexInFrame = indexInFrame_;
  }

  template <typename Name>
  bool Compared(const std::optional<Name>& name) const {
    return only_.empty() || (name && only_.contains(*name));
  }

  TraceReader reader_;
  std::filesystem::path path_;
  const std::set<std::string, std::less<>>& only_;
  std::uint64_t lastLine_ = 0;
  std::optional<std::uint64_t> frame_;
  std::uint64_t indexInFrame_ = 0;
  bool worldStateLeftOut_ = false;
};

// The line has been checked as JSON already.
void Build(TraceEvent& event) {
  if (event.event.is_null()) {
    event.event = json::parse(event.read.text);
  }
}

DivergentEvent At(TraceEvent& event, std::optional<json> value) {
  Build(event);
  DivergentEvent at;
  at.line = event.read.number;
  at.frame = event.frame;
  at.indexInFrame = event.indexInFrame;
  at.text = event.read.text;
  at.event = std::move(event.event);
  at.value = std::move(value);
  return at;
}

// A recording reads an out-argument's value from the plug-in's variable after
// the call, and so has one where the host left the variable unwritten: there
// the trace's {"out": null} takes the recorded value.
void TakeRecordedOuts(json& traced, const json& recorded) {
  auto args = traced.find("args");
  auto recordedArgs = recorded.find("args");
  if (args == traced.end() || recordedArgs == recorded.end() || !args->is_array() ||
      !recordedArgs->is_array() || args->size() != recordedArgs->size()) {
    return;
  }
  for (std::size_t at = 0; at < args->size(); ++at) {
    json& arg = (*args)[at];
    const json& recordedArg = (*recordedArgs)[at];
    if (arg.is_object() && arg.size() == 1 && arg.contains("out") && arg["out"].is_null() &&
        recordedArg.is_object() && recordedArg.contains("out")) {
      arg = recordedArg;
    }
  }
}

class Comparison {
 public:
  Comparison(const std::filesystem::path& a, const std::filesystem::path& b,
             const DiffOptions& options)
      : a_(a, options.only), b_(b, options.only), contextSize_(options.context) {
    a_.ReadAhead(AheadChecks::Lines);
    b_.ReadAhead(b_.ComparesAll() ? AheadChecks::None : AheadChecks::Lines);
    if (a_.Recording() || b_.Recording()) {
      a_.LeaveOutWorldState();
      b_.LeaveOutWorldState();
    }
  }

  // The next pair of events that differ (in requests only if asked), or
  // where one trace ends before the other; none when both end together.
  std::optional<Divergence> Next(bool requestsOnly) {
    for (;;) {
      bool moreA = a_.Next(eventA_, nullptr);
      bool moreB = b_.Next(eventB_, moreA && b_.ComparesAll() ? &eventA_ : nullptr);
      if (!moreA && !moreB) {
        return std::nullopt;
      }
      if (!moreA || !moreB) {
        return Divergence{Side::Request, "", moreA ? At(eventA_, {}) : a_.End(),
                          moreB ? At(eventB_, {}) : b_.End()};
      }
      if (eventB_.read.asExpected || eventA_.read.text == eventB_.read.text) {
        Remember(eventA_);
        continue;
      }
      Build(eventA_);
      Build(eventB_);
      if (a_.Recording() != b_.Recording()) {
        a_.Recording() ? TakeRecordedOuts(eventB_.event, eventA_.event)
                       : TakeRecordedOuts(eventA_.event, eventB_.event);
      }
      std::optional<FieldDifference> field =
          requestsOnly ? FirstRequestDifference(eventA_.event, eventB_.event)
                       : FirstDifference(eventA_.event, eventB_.event);
      if (field) {
        return Divergence{field->side, field->path, At(eventA_, std::move(field->a)),
                          At(eventB_, std::move(field->b))};
      }
      Remember(eventA_);
    }
  }

  // Oldest first.
  std::vector<TraceDiff::Line> Context() const {
    std::vector<TraceDiff::Line> lines(context_.begin() + static_cast<std::ptrdiff_t>(oldest_),
                                       context_.end());
    lines.insert(lines.end(), context_.begin(),
                 context_.begin() + static_cast<std::ptrdiff_t>(oldest_));
    return lines;
  }

 private:
  // A ring of the last lines compared, whose texts keep their room.
  void Remember(const TraceEvent& event) {
    if (contextSize_ == 0) {
      return;
    }
    if (context_.size() < contextSize_) {
      context_.push_back({event.read.number, std::string(event.read.text)});
      return;
    }
    context_[oldest_].number = event.read.number;
    context_[oldest_].text.assign(event.read.text);
    oldest_ = (oldest_ + 1) % contextSize_;
  }

  EventStream a_, b_;
  TraceEvent eventA_, eventB_;
  std::size_t contextSize_;
  std::vector<TraceDiff::Line> context_;
  std::size_t oldest_ = 0;
};

}  // namespace

TraceDiff DiffTraces(const std::filesystem::path& a, const std::filesystem::path& b,
                     const DiffOptions& options) {
  Comparison comparison(a, b, options);
  TraceDiff diff;
  diff.first = comparison.Next(false);
  if (!diff.first) {
    return diff;
  }
  diff.context = comparison.Context();
  if (!diff.first->Ended() && diff.first->side == Side::Answer) {
    diff.request = comparison.Next(true);
  }
  return diff;
}

std::string EventSubject(const json& event) {
  auto field = [&event](const char* name) {
    auto found = event.find(name);
    return found == event.end() ? json() : *found;
  };
  json kind = field("event");
  if (kind == "native") {
    json name = field("name");
    json hash = field("hash");
    if (name.is_string()) {
      return name.get<std::string>();
    }
    return "native " + (hash.is_string() ? hash.get<std::string>() : hash.dump());
  }
  if (kind == "key") {
    return "key " + field("code").dump();
  }
  if (kind == "frame") {
    return "frame state";
  }
  return kind.is_string() ? kind.get<std::string>() : "";
}

}  // namespace sim
