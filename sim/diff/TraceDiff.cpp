#include "sim/diff/TraceDiff.h"

#include <deque>

#include "sim/trace/TraceReader.h"

namespace sim {

namespace {

using nlohmann::json;

struct TraceEvent {
  std::uint64_t line = 0;
  std::optional<std::uint64_t> frame;
  std::uint64_t indexInFrame = 0;
  std::string text;
  json event;
};

// A trace's events in order, each parsed and placed in its frame, leaving out
// those the options do not compare.
class EventStream {
 public:
  EventStream(const std::filesystem::path& path, const std::set<std::string>& only)
      : reader_(path), path_(path), only_(only) {}

  // False at the end of the trace.
  bool Next(TraceEvent& event) {
    while (std::optional<TraceReadLine> line = reader_.Next()) {
      lastLine_ = line->number;
      event.line = line->number;
      event.text.assign(line->text);
      event.event = Parse(event.text);
      Place(event);
      if (Compared(event.event)) {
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

 private:
  json Parse(const std::string& text) const {
    json event;
    try {
      event = json::parse(text);
    } catch (const json::parse_error& error) {
      Fail("not a trace event: not JSON (column " + std::to_string(error.byte) + ")");
    }
    if (!event.is_object() || !event.contains("event") || !event["event"].is_string()) {
      Fail("not a trace event: no \"event\" kind");
    }
    if (event["event"] != "header" &&
        (!event.contains("frame") || !event["frame"].is_number_unsigned())) {
      Fail("not a trace event: no \"frame\" number");
    }
    return event;
  }

  void Place(TraceEvent& event) {
    if (!event.event.contains("frame")) {
      event.frame.reset();
      event.indexInFrame = 0;
      return;
    }
    std::uint64_t frame = event.event["frame"].get<std::uint64_t>();
    indexInFrame_ = frame_ == frame ? indexInFrame_ + 1 : 0;
    frame_ = frame;
    event.frame = frame;
    event.indexInFrame = indexInFrame_;
  }

  bool Compared(const json& event) const {
    if (only_.empty()) {
      return true;
    }
    auto name = event.find("name");
    return event["event"] == "native" && name != event.end() && name->is_string() &&
           only_.contains(name->get<std::string>());
  }

  [[noreturn]] void Fail(const std::string& reason) const {
    throw TraceReadError(path_.string() + ":" + std::to_string(lastLine_) + ": " + reason);
  }

  TraceReader reader_;
  std::filesystem::path path_;
  const std::set<std::string>& only_;
  std::uint64_t lastLine_ = 0;
  std::optional<std::uint64_t> frame_;
  std::uint64_t indexInFrame_ = 0;
};

DivergentEvent At(TraceEvent& event, std::optional<json> value) {
  DivergentEvent at;
  at.line = event.line;
  at.frame = event.frame;
  at.indexInFrame = event.indexInFrame;
  at.text = std::move(event.text);
  at.event = std::move(event.event);
  at.value = std::move(value);
  return at;
}

class Comparison {
 public:
  Comparison(const std::filesystem::path& a, const std::filesystem::path& b,
             const DiffOptions& options)
      : a_(a, options.only), b_(b, options.only), contextSize_(options.context) {}

  // The next pair of events that differ (in requests only if asked), or
  // where one trace ends before the other; none when both end together.
  std::optional<Divergence> Next(bool requestsOnly) {
    for (;;) {
      bool moreA = a_.Next(eventA_);
      bool moreB = b_.Next(eventB_);
      if (!moreA && !moreB) {
        return std::nullopt;
      }
      if (!moreA || !moreB) {
        return Divergence{Side::Request, "", moreA ? At(eventA_, {}) : a_.End(),
                          moreB ? At(eventB_, {}) : b_.End()};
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

  std::vector<TraceDiff::Line> Context() const { return {context_.begin(), context_.end()}; }

 private:
  void Remember(const TraceEvent& event) {
    if (contextSize_ == 0) {
      return;
    }
    if (context_.size() == contextSize_) {
      context_.pop_front();
    }
    context_.push_back({event.line, event.text});
  }

  EventStream a_, b_;
  TraceEvent eventA_, eventB_;
  std::size_t contextSize_;
  std::deque<TraceDiff::Line> context_;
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
