/*
 * Walks two traces in step and collects the frames where they differ as inclusive ranges. Each
 * FrameStream holds one event ahead; FindDivergentRanges moves the stream at the lower frame
 * forward until both stand on the same frame, then FrameDiffers compares that frame and leaves
 * both past it. The walk relies on frame numbers not going down within a trace.
 */
#include "sim/diff/DivergentRanges.h"

#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>

#include "sim/diff/EventDifference.h"
#include "sim/diff/EventFacts.h"
#include "sim/trace/TraceReader.h"

namespace sim {

namespace {

// A trace's compared events, one ahead: the frame of the event to come.
class FrameStream {
 public:
  // Keeps a reference to the set of names, which must outlive the stream.
  FrameStream(const std::filesystem::path& path, const std::set<std::string, std::less<>>& only)
      : reader_(path), path_(path), only_(only) {
    reader_.ReadAhead(AheadChecks::Lines);
    Advance();
  }

  bool Ended() const { return !frame_; }
  // Call only while Ended() is false: at the end there is no frame to dereference.
  std::uint64_t Frame() const { return *frame_; }
  const std::string& Text() const { return text_; }

  void Advance() {
    // Cleared first, so that running out of lines leaves the stream ended.
    frame_.reset();
    while (std::optional<TraceReadLine> line = reader_.Next()) {
      std::optional<std::uint64_t> frame;
      bool compared = false;
      if (std::optional<NotedEventFacts> noted = NotedFacts(line->check)) {
        frame = noted->frame;
        compared = Compared(noted->name);
      } else {
        EventFacts facts = Facts(line->text, line->number);
        frame = facts.frame;
        compared = Compared(facts.name);
      }
      // Events without a frame, such as the header, are passed over and never make a range.
      if (frame && compared) {
        text_.assign(line->text);
        frame_ = frame;
        return;
      }
    }
  }

  // Passes over the rest of the frame.
  void SkipFrame(std::uint64_t frame) {
    while (!Ended() && Frame() == frame) {
      Advance();
    }
  }

 private:
  template <typename Name>
  bool Compared(const std::optional<Name>& name) const {
    // With names given, an event without a name is dropped, so key, wait and frame events then go
    // uncompared.
    return only_.empty() || (name && only_.contains(*name));
  }

  EventFacts Facts(std::string_view text, std::uint64_t line) const {
    try {
      return ReadEventFacts(text);
    } catch (const std::invalid_argument& error) {
      throw TraceReadError(path_.string() + ":" + std::to_string(line) +
                           ": not a trace event: " + error.what());
    }
  }

  TraceReader reader_;
  std::filesystem::path path_;
  const std::set<std::string, std::less<>>& only_;
  std::optional<std::uint64_t> frame_;
  std::string text_;
};

bool SameEvent(const std::string& a, const std::string& b) {
  // Unequal text can still be the same event, such as 1 against 1.0, so only then are both lines
  // parsed.
  return a == b || !FirstDifference(nlohmann::json::parse(a), nlohmann::json::parse(b)).has_value();
}

// Compares the frame both streams are at, event by event, and leaves both past it.
bool FrameDiffers(FrameStream& a, FrameStream& b) {
  const std::uint64_t frame = a.Frame();
  bool differs = false;
  while (!differs && !a.Ended() && !b.Ended() && a.Frame() == frame && b.Frame() == frame) {
    differs = !SameEvent(a.Text(), b.Text());
    a.Advance();
    b.Advance();
  }
  // A stream still in the frame holds extra events: three against two that match gives true.
  const bool aGoesOn = !a.Ended() && a.Frame() == frame;
  const bool bGoesOn = !b.Ended() && b.Frame() == frame;
  a.SkipFrame(frame);
  b.SkipFrame(frame);
  return differs || aGoesOn || bGoesOn;
}

}  // namespace

DivergentRanges FindDivergentRanges(const std::filesystem::path& a, const std::filesystem::path& b,
                                    const std::set<std::string, std::less<>>& only,
                                    std::size_t mostRanges) {
  FrameStream streamA(a, only);
  FrameStream streamB(b, only);
  DivergentRanges found;
  while (!streamA.Ended() && !streamB.Ended()) {
    if (streamA.Frame() != streamB.Frame()) {
      FrameStream& behind = streamA.Frame() < streamB.Frame() ? streamA : streamB;
      behind.SkipFrame(behind.Frame());
      continue;
    }
    const std::uint64_t frame = streamA.Frame();
    if (!FrameDiffers(streamA, streamB)) {
      continue;
    }
    // If frames 5, 6 and 8 differ and 7 does not, the ranges are 5-6 and 8-8. At the limit a
    // differing frame 9 still extends the last range; frame 11 would need a new one and ends the
    // pass.
    if (!found.ranges.empty() && found.ranges.back().to + 1 == frame) {
      found.ranges.back().to = frame;
    } else if (found.ranges.size() == mostRanges) {
      found.more = true;
      break;
    } else {
      found.ranges.push_back({frame, frame});
    }
  }
  return found;
}

}  // namespace sim
