/*
 * Runs the plug-in against a recording and stops at its first request that differs. For each call
 * the host asks the Replayer for an answer, which it reads from the recorded line at next_ without
 * moving on; the event of the call then comes to Check, which writes it as a trace line, compares
 * the two and only on a match advances. EndFrame closes the frame and fetches the next one.
 * ReplayRecording sets this up, drives the frames, unloads the plug-in and commits the output. A
 * divergence is a result, while a fault in the recording is thrown.
 */
#include "sim/replay/ReplayRun.h"

#include <algorithm>
#include <chrono>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "sim/diff/EventDifference.h"
#include "sim/loader/PluginLoader.h"
#include "sim/render/Pictures.h"
#include "sim/replay/RecordedAnswer.h"
#include "sim/replay/TraceSnapshot.h"
#include "sim/run/HostSession.h"
#include "sim/run/OutputFolder.h"
#include "sim/trace/TraceFile.h"
#include "sim/trace/TraceLines.h"

namespace sim {

namespace {

using nlohmann::json;

// The header of the replay's trace: the recording's own, written by this
// simulator, so that a replay that matches throughout writes the trace it read.
TraceHeader ReplayHeader(const TraceHeader& recorded) {
  TraceHeader header = recorded;
  // A recording made in the game keeps its header as it is; any other trace gets this simulator's
  // version in place of the one that wrote it.
  if (!header.Recording()) {
    header.formatMinor = 0;
    header.simulator = std::string(SimulatorVersion());
  }
  return header;
}

// Nothing the host calls from inside the plug-in's thread may throw past the
// plug-in's code: a recording found unusable there is kept as a fault, the
// replay stops answering, and the fault is thrown once the frame is over.
class Replayer {
 public:
  // The trace and the pictures are held as references to optionals because both are still empty
  // here and are filled in only after the plug-in is loaded.
  Replayer(Recording& recording, std::optional<TraceFile>& trace,
           std::optional<PictureWriter>& pictures)
      : recording_(recording), trace_(trace), pictures_(pictures) {}

  // The first frame; throws when the recording has no whole frame.
  void Start() {
    if (!recording_.NextFrame(frame_)) {
      // Without a cut there is no line at fault, so the error names the header's line.
      std::uint64_t line = recording_.CutShort() ? recording_.CutShort()->line : 1;
      throw RecordingError(recording_.Path().string() + ":" + std::to_string(line) +
                           ": the recording holds no whole frame");
    }
  }

  // The handlers keep this and a reference to their catalogue entry, so both must outlive every
  // call the host makes, those during unloading included.
  void Install(Host& host) {
    for (const NativeInfo& native : NativeCatalogue()) {
      host.Handle(native.hash, [this, &native](NativeCall& call) { AnswerNative(call, native); });
    }
    host.keyAnswer = [this](int) { return AnswerKey(); };
    host.onEvent = [this, &host](const Event& event) {
      Check(event);
      // Set after each event, so the host's recording goes off with the event that brought the
      // divergence or fault.
      host.recording = !Stopped();
    };
  }

  // After the host ran the frame: false once the replay is over, by a
  // divergence or at the recording's end. Throws RecordingError for a fault
  // found in the frame.
  bool EndFrame() {
    // A fault goes before a divergence and before the count of requests, since neither means
    // anything once the recording is unusable.
    if (fault_) {
      throw RecordingError(*fault_);
    }
    if (divergence_) {
      return false;
    }
    if (next_ < frame_.events.size()) {
      FrameEndedEarly();
      return false;
    }
    if (frame_.state) {
      // Counted without a trace file too, so that the line numbers in a divergence are the same
      // either way.
      ++ourLines_;
      if (trace_) {
        trace_->WriteLine(frame_.state->text);
      }
    }
    if (trace_) {
      trace_->EndOfTraceFrame();
      trace_->Check();
    }
    // Must come before NextFrame, which overwrites the frame the picture is drawn from.
    if (pictures_) {
      Picture();
    }
    ++framesDone_;
    next_ = 0;
    return recording_.NextFrame(frame_);
  }

  std::uint64_t FramesDone() const { return framesDone_; }
  std::optional<Divergence> TakeDivergence() { return std::move(divergence_); }

 private:
  // Once true it stays true: nothing clears either member, and TakeDivergence moves the value out
  // but leaves the optional engaged.
  bool Stopped() const { return divergence_ || fault_; }

  // The frame replayed whole: its lines are the recording's.
  void Picture() {
    std::vector<std::string> lines;
    lines.reserve(frame_.events.size() + 1);
    for (const RecordedLine& line : frame_.events) {
      lines.emplace_back(line.text);
    }
    if (frame_.state) {
      lines.emplace_back(frame_.state->text);
    }
    pictures_->AddFrame(snapshots_.Read(frame_.number, lines).snapshot);
  }
  bool PastFrame() const { return next_ >= frame_.events.size(); }

  // The recording's next request: in this frame, or, once this frame's are
  // all matched, the next frame's first, which a request of this frame cannot
  // match but names. None at the recording's end.
  const RecordedLine* Peek() {
    if (!PastFrame()) {
      return &frame_.events[next_];
    }
    // The next frame is read at most once, as reading it moves the recording on and lookedAhead_
    // is not reset. The replay cannot go on from here in any case: a request too many ends it.
    if (!lookedAhead_) {
      lookedAhead_ = true;
      try {
        haveAhead_ = recording_.NextFrame(ahead_);
      } catch (const RecordingError& error) {
        // This runs inside a call from the plug-in, so the error is kept for EndFrame to throw.
        fault_ = error.what();
      }
    }
    if (!haveAhead_) {
      return nullptr;
    }
    // A whole frame ends with a wait, which is in events, or with a state, so one of the two is
    // there.
    return ahead_.events.empty() ? &*ahead_.state : &ahead_.events[0];
  }

  void AnswerNative(NativeCall& call, const NativeInfo& native) {
    const RecordedLine* recorded = Stopped() ? nullptr : Peek();
    // A request of another kind gets no answer here; Check then finds the difference and reports
    // it.
    if (recorded == nullptr || recorded->kind != RecordedKind::Native) {
      return;
    }
    NativeAnswer answer;
    try {
      answer = ReadNativeAnswer(recorded->text, native);
    } catch (const AnswerError& error) {
      // Not yet a fault: the line may belong to another request than the one made now, and then
      // Check reports a divergence instead.
      answerFault_ = error.what();
      return;
    }
    for (std::uint32_t slot = 0; slot < call.ArgCount(); ++slot) {
      // An empty slot is one the host left unwritten, and it must stay so for the event to match
      // the recording.
      if (answer.written[slot]) {
        call.Write(slot, *answer.written[slot]);
      }
    }
    if (answer.result) {
      call.Return(*answer.result);
    }
    if (!answer.error.empty()) {
      throw std::runtime_error(answer.error);  // the host records it as the world's error
    }
  }

  // The key asked for is not looked at: a different key shows when Check compares the lines. Down
  // is -32768, the 16-bit value with only its top bit set, and up is 0.
  std::int16_t AnswerKey() {
    const RecordedLine* recorded = Stopped() ? nullptr : Peek();
    if (recorded == nullptr || recorded->kind != RecordedKind::Key) {
      return 0;
    }
    try {
      return ReadKeyDown(recorded->text) ? std::int16_t{-32768} : std::int16_t{0};
    } catch (const AnswerError& error) {
      answerFault_ = error.what();
      return 0;
    }
  }

  void Check(const Event& event) {
    if (Stopped()) {
      return;
    }
    if (const auto* call = std::get_if<NativeEvent>(&event)) {
      guard::NoteNative(call->info, call->hash);
    }
    LineBuffer& out = trace_ ? trace_->Lines() : scratch_;
    // The buffer may hold earlier lines already, so ours starts where this event's text starts.
    std::size_t start = out.Size();
    AppendTraceLine(out, event);
    std::string_view ours = out.View().substr(start);
    const RecordedLine* recorded = Peek();
    // Equal text means the same request and the same answers, so the usual case needs no JSON. It
    // also drops an answer fault noted for this line.
    if (recorded != nullptr && recorded->text == ours) {
      Matched();
      return;
    }
    // Peek gives null both at the recording's end and on a fault while reading ahead; without this
    // test a fault would pass for the end.
    if (fault_) {
      return;
    }
    if (recorded == nullptr) {
      Diverge(Divergence{Side::Request, "", RecordingEnd(), Ours(ours)});
      return;
    }
    std::optional<json> recordedEvent = Parsed(*recorded);
    if (!recordedEvent) {
      return;
    }
    json ourEvent = json::parse(ours);
    // Requests are compared before answers. A different request is the plug-in's doing and a
    // divergence; only when the requests agree does a wrong answer count against the recording.
    if (auto field = FirstRequestDifference(*recordedEvent, ourEvent)) {
      Diverge(Divergence{field->side, field->path,
                         Recorded(*recorded, std::move(*recordedEvent), std::move(field->a)),
                         Ours(ours, std::move(field->b))});
      return;
    }
    if (answerFault_) {
      fault_ = Place(*recorded) + *answerFault_;
      return;
    }
    if (auto answer = FirstDifference(*recordedEvent, ourEvent)) {
      fault_ = Place(*recorded) +
               "the replay could not give the answer as recorded: " + answer->path + " " +
               (answer->a ? answer->a->dump() : "nothing");
      return;
    }
    Matched();  // the same request and answers, written otherwise
  }

  void Matched() {
    ++next_;
    ++ourLines_;
    answerFault_.reset();
    if (trace_) {
      trace_->EndLine();
    } else {
      scratch_.Clear();
    }
  }

  // The plug-in ended its frame, its thread's body returned, where the
  // recording has more requests.
  void FrameEndedEarly() {
    const RecordedLine& recorded = frame_.events[next_];
    std::optional<json> recordedEvent = Parsed(recorded);
    if (!recordedEvent) {
      // The host has finished the frame by now, so the fault that Parsed has set can be thrown at
      // once.
      throw RecordingError(*fault_);
    }
    // The plug-in made no request, so an event "frame" stands for its side. Its text stays empty,
    // which keeps Diverge from ending a line that was never written.
    DivergentEvent ours;
    ours.line = ourLines_ + 1;
    ours.frame = frame_.number;
    ours.indexInFrame = next_;
    ours.event = json{{"frame", frame_.number}, {"event", "frame"}};
    Diverge(Divergence{Side::Request, "event", Recorded(recorded, std::move(*recordedEvent)),
                       std::move(ours)});
  }

  void Diverge(Divergence divergence) {
    if (trace_ && !divergence.b.ended && !divergence.b.text.empty()) {
      trace_->EndLine();  // the differing request is the trace's last line
    }
    divergence_ = std::move(divergence);
  }

  // None means that fault_ has been set, so callers have only to return or throw.
  std::optional<json> Parsed(const RecordedLine& line) {
    if (std::optional<std::string> problem = LineProblem(line.text)) {
      fault_ = Place(line) + *problem;
      return std::nullopt;
    }
    json event = json::parse(line.text, nullptr, false);
    if (!event.is_object()) {
      fault_ = Place(line) + "not a trace event: not a JSON object";
      return std::nullopt;
    }
    return event;
  }

  std::string Place(const RecordedLine& line) const {
    return recording_.Path().string() + ":" + std::to_string(line.number) + ": ";
  }

  DivergentEvent Recorded(const RecordedLine& line, json event,
                          std::optional<json> value = std::nullopt) const {
    DivergentEvent at;
    at.line = line.number;
    // Past the frame's last event the recorded line is the next frame's first. If frame 12 has 3
    // events, a fourth request is set against frame 13, index 0, while Ours gives frame 12, index
    // 3.
    at.frame = PastFrame() ? ahead_.number : frame_.number;
    at.indexInFrame = PastFrame() ? 0 : next_;
    at.text = std::string(line.text);
    at.event = std::move(event);
    at.value = std::move(value);
    return at;
  }

  DivergentEvent Ours(std::string_view text, std::optional<json> value = std::nullopt) const {
    DivergentEvent at;
    at.line = ourLines_ + 1;
    at.frame = frame_.number;
    at.indexInFrame = next_;
    at.text = std::string(text);
    at.event = json::parse(text);
    at.value = std::move(value);
    return at;
  }

  // Where the recording's whole frames end.
  DivergentEvent RecordingEnd() const {
    DivergentEvent end;
    end.ended = true;
    // The last line of the last whole frame: its state if it has one, else its last event.
    end.line = frame_.state            ? frame_.state->number
               : frame_.events.empty() ? 1
                                       : frame_.events.back().number;
    end.frame = frame_.number;
    return end;
  }

  Recording& recording_;
  std::optional<TraceFile>& trace_;
  std::optional<PictureWriter>& pictures_;
  TraceSnapshots snapshots_;
  LineBuffer scratch_;
  RecordedFrame frame_;
  std::size_t next_ = 0;
  RecordedFrame ahead_;
  bool lookedAhead_ = false;
  bool haveAhead_ = false;
  std::uint64_t ourLines_ = 1;  // the header
  std::uint64_t framesDone_ = 0;
  std::optional<std::string> answerFault_;
  std::optional<std::string> fault_;
  std::optional<Divergence> divergence_;
};

}  // namespace

ReplayResult ReplayRecording(const ReplaySettings& settings, const ReplayProgress& progress) {
  auto start = std::chrono::steady_clock::now();
  Recording recording(settings.recording);
  HostSession session;
  Host& host = Host::Instance();
  std::optional<OutputFolder> output;
  std::optional<TraceFile> trace;
  std::optional<PictureWriter> pictures;
  std::vector<std::uint64_t> pictureFrames;
  Replayer replayer(recording, trace, pictures);
  // Before the plug-in is loaded and the output folder made, so a recording without a whole frame
  // fails with neither done.
  replayer.Start();
  replayer.Install(host);
  // Declared after the trace: unloading may still run the plug-in and record.
  std::optional<LoadedPlugin> plugin;
  {
    InPlugin loading(guard::Phase::Load, 0);
    plugin.emplace(settings.plugin);
  }
  ReplayResult result;
  if (!settings.outDir.empty()) {
    output.emplace(settings.outDir);
    result.trace = settings.outDir / (settings.compress ? "trace.jsonl.zst" : "trace.jsonl");
    trace.emplace(output->Building() / result.trace.filename(), settings.compress);
    trace->WriteLine(TraceHeaderLine(ReplayHeader(recording.Header())));
    std::uint64_t frames = recording.Header().frames.value_or(0);
    // A header without a frame count gives no pictures. The test for 0 also keeps frames - 1 from
    // wrapping round; 100 frames give the window 0 to 99.
    if (settings.pictures && frames != 0) {
      FrameWindow window{0, frames - 1};
      pictureFrames = settings.pictures->FramesWithin(window);
      pictures.emplace(output->Building(), frames, window, pictureFrames);
    }
  }
  bool more = true;
  // Start has read the first frame, so one run is always due. A frame that diverges is run but not
  // counted in FramesDone.
  while (more) {
    {
      InPlugin running(guard::Phase::Frame, host.Frame());
      host.RunFrame();
    }
    more = replayer.EndFrame();
    progress(replayer.FramesDone(), recording.Header().frames.value_or(0));
  }
  host.recording = false;
  {
    // Unloading may still run plug-in code, so it comes before the pictures and the trace are
    // finished.
    InPlugin unloading(guard::Phase::Unload, host.Frame());
    plugin->Unload();
  }
  if (pictures) {
    pictures->Finish();
  }
  if (trace) {
    // The trace lies inside the folder being built, so it is completed before the folder is. The
    // two are made together, so output is set whenever trace is.
    trace->Commit();
    output->Commit();
  }
  // Set before the count below, which reads it: with 60 frames done and pictures asked for at 0,
  // 50 and 60, two are counted, since the last frame replayed is 59.
  result.frames = replayer.FramesDone();
  // Only the frames replayed whole are drawn.
  result.framePictures = static_cast<std::uint64_t>(
      std::count_if(pictureFrames.begin(), pictureFrames.end(),
                    [&result](std::uint64_t frame) { return frame < result.frames; }));
  result.divergence = replayer.TakeDivergence();
  result.cut = recording.CutShort();
  result.wallSeconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return result;
}

}  // namespace sim
