/*
 * Cuts a trace into whole frames for the replay. The constructor refuses traces a replay cannot
 * follow and steps past the header; NextFrame then gathers lines up to the one that closes the
 * frame, and only after that gives out views into the frame's storage. A line's kind is told first
 * by comparing its start with the expected prefix, then by a plain scan, and last by a full
 * reading of its facts. A cut ends the reading with false and a kept reason, while an unusable
 * line throws.
 */
#include "sim/replay/Recording.h"

#include <charconv>

#include "sim/diff/EventFacts.h"
#include "sim/trace/TraceLineCheck.h"

namespace sim {

namespace {

// The start every writer gives an event line, read without a JSON parser:
// {"frame":N,"event":"KIND"
bool ReadWrittenStart(std::string_view text, std::uint64_t& frame, std::string_view& kind) {
  constexpr std::string_view frameKey = "{\"frame\":";
  constexpr std::string_view eventKey = ",\"event\":\"";
  if (!text.starts_with(frameKey)) {
    return false;
  }
  const char* digits = text.data() + frameKey.size();
  // from_chars stops at the first character that is not a digit: {"frame":12,"event":"key" gives
  // 12 and leaves rest at the comma. A space after the colon or another order of members fails
  // here, which sends KindOf to the full reading.
  auto [end, error] = std::from_chars(digits, text.data() + text.size(), frame);
  std::string_view rest = text.substr(static_cast<std::size_t>(end - text.data()));
  if (error != std::errc() || end == digits || !rest.starts_with(eventKey)) {
    return false;
  }
  rest.remove_prefix(eventKey.size());
  std::size_t quote = rest.find('"');
  if (quote == std::string_view::npos) {
    return false;
  }
  kind = rest.substr(0, quote);
  return true;
}

// The world's state goes by the name "frame" in the trace. A name outside these four gives none,
// which KindOf turns into an error.
std::optional<RecordedKind> KindNamed(std::string_view kind) {
  if (kind == "native") {
    return RecordedKind::Native;
  }
  if (kind == "key") {
    return RecordedKind::Key;
  }
  if (kind == "wait") {
    return RecordedKind::Wait;
  }
  if (kind == "frame") {
    return RecordedKind::State;
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string> LineProblem(std::string_view line) {
  const TraceLineCheck check = CheckTraceLine(line);
  if (check.problem.empty()) {
    return std::nullopt;
  }
  return "not a trace event: " + std::string(check.problem) + " (column " +
         std::to_string(check.column) + ")";
}

Recording::Recording(const std::filesystem::path& path) : path_(path), reader_(path) {
  // With the line checks left to this class, KindOf and NextFrame must call LineProblem themselves
  // wherever a line is used without being compared.
  reader_.MayBeCut();
  reader_.LeaveLineChecksToCaller();
  reader_.ReadAhead(AheadChecks::None);
  const TraceHeader& header = reader_.Header();
  if (header.formatMajor == traceFormatMajor && header.formatMinor > traceFormatMinor) {
    Fail(1, "trace format " + std::to_string(header.formatMajor) + "." +
                std::to_string(header.formatMinor) + " is newer than this halvenor-sim replays (" +
                std::to_string(traceFormatMajor) + "." + std::to_string(traceFormatMinor) +
                "): it may hold answers a replay would not give");
  }
  if (header.window) {
    Fail(1, "a windowed trace (frames " + std::to_string(header.window->from) + " to " +
                std::to_string(header.window->to) +
                ") cannot be replayed: the plug-in starts at frame 0");
  }
  reader_.Next();  // the header, read already
}

void Recording::Fail(std::uint64_t line, const std::string& reason) const {
  throw RecordingError(path_.string() + ":" + std::to_string(line) + ": " + reason);
}

RecordedKind Recording::KindOf(const TraceReadLine& line, std::uint64_t& frame) const {
  std::string_view kind;
  // Owns the name when it comes from the full reading: facts ends with its block, and kind is only
  // a view.
  std::string factsKind;
  if (!ReadWrittenStart(line.text, frame, kind)) {
    if (std::optional<std::string> problem = LineProblem(line.text)) {
      Fail(line.number, *problem);
    }
    try {
      EventFacts facts = ReadEventFacts(line.text);
      factsKind = facts.kind;
      kind = factsKind;
      // An event without a frame number counts as frame 0, so NextFrame refuses it as out of order
      // in any later frame.
      frame = facts.frame.value_or(0);
    } catch (const std::invalid_argument& error) {
      Fail(line.number, std::string("not a trace event: ") + error.what());
    }
  }
  std::optional<RecordedKind> known = KindNamed(kind);
  if (!known) {
    Fail(line.number, "not an event a replay knows: \"" + std::string(kind) + "\"");
  }
  return *known;
}

// A recording made in the game has no frame state: its frames end with the
// plug-in's Wait.
bool Recording::ClosesFrame(RecordedKind kind) const {
  return kind == (Header().Recording() ? RecordedKind::Wait : RecordedKind::State);
}

// Gives NextFrame its false. The lines gathered so far are not handed out as events, and ended_
// keeps later calls from reading on.
bool Recording::FrameCut(std::uint64_t line, const std::string& reason) {
  cut_ = Cut{line, reason};
  ended_ = true;
  return false;
}

// The start of each line of the frame as the writers write it, so that the
// frame's lines are told by a comparison; other lines are read in full.
std::optional<RecordedKind> Recording::KindInFrame(std::string_view text) const {
  // The prefix runs past the number's comma, so that frame 1 does not take a line of frame 10 for
  // its own.
  if (!text.starts_with(framePrefix_)) {
    return std::nullopt;
  }
  std::string_view rest = text.substr(framePrefix_.size());
  std::size_t quote = rest.find('"');
  return quote == std::string_view::npos ? std::nullopt : KindNamed(rest.substr(0, quote));
}

bool Recording::NextFrame(RecordedFrame& frame) {
  if (ended_) {
    return false;
  }
  std::vector<Placed>& placed = placed_;
  placed.clear();
  framePrefix_ = "{\"frame\":" + std::to_string(nextFrame_) + ",\"event\":\"";
  frame.storage.clear();
  frame.number = nextFrame_;
  for (;;) {
    std::optional<TraceReadLine> line = reader_.Next();
    if (!line) {
      ended_ = true;
      std::string frameName = "frame " + std::to_string(nextFrame_);
      if (!placed.empty()) {
        return FrameCut(lastLine_, "the recording ends inside " + frameName);
      }
      // With 100 frames in the header, an end where frame 60 should start is a cut, and an end
      // where frame 100 would start is the plain end.
      if (Header().frames && nextFrame_ < *Header().frames) {
        return FrameCut(lastLine_, "the recording ends before " + frameName + " of its " +
                                       std::to_string(*Header().frames));
      }
      return false;
    }
    lastLine_ = line->number;
    if (!line->ended) {
      return FrameCut(line->number, "the recording is cut in its last line");
    }
    // A line that KindInFrame knows has this frame's number in its prefix, so only KindOf can
    // change lineFrame.
    std::uint64_t lineFrame = nextFrame_;
    std::optional<RecordedKind> known = KindInFrame(line->text);
    RecordedKind kind = known ? *known : KindOf(*line, lineFrame);
    if (lineFrame != nextFrame_) {
      Fail(line->number, "frames out of order: an event of frame " + std::to_string(lineFrame) +
                             " where frame " + std::to_string(nextFrame_) + " goes on");
    }
    // The world's state is written into the replay's trace as it is, unmatched.
    if (kind == RecordedKind::State) {
      if (std::optional<std::string> problem = LineProblem(line->text)) {
        Fail(line->number, *problem);
      }
    }
    // Offsets and not views, because the append below may move the storage.
    placed.push_back({line->number, kind, frame.storage.size(), line->text.size()});
    frame.storage.append(line->text);
    if (ClosesFrame(kind)) {
      break;
    }
  }
  ++nextFrame_;
  frame.events.clear();
  frame.state.reset();
  // The storage no longer grows, so views into it hold until the frame is filled again.
  for (const Placed& at : placed) {
    RecordedLine line{at.number, at.kind,
                      std::string_view(frame.storage).substr(at.offset, at.size)};
    if (at.kind == RecordedKind::State) {
      frame.state = line;
    } else {
      frame.events.push_back(line);
    }
  }
  return true;
}

}  // namespace sim
