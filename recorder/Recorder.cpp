#include "recorder/Recorder.h"

#include "recorder/NativeNames.h"
#include "recorder/RecordedLines.h"
#include "recorder/RecordingFile.h"

namespace {

// Lines gather here and go to the file in blocks of at least blockBytes, at
// the end of a frame; a frame longer than the buffer goes in several.
constexpr uint32_t bufferBytes = 4u << 20;
constexpr uint32_t blockBytes = 1u << 20;
static_assert(bufferBytes >= blockBytes + 2 * maxRecordedLineBytes);

// The file opens at the first thing recorded, so that the recording's frame 0
// is the first in which the host ran the plug-in's thread.
class Recording {
 public:
  Recording() = default;
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;
  // At unload, and at the exit of a process that still has the plug-in loaded.
  ~Recording() {
    WriteOut();
    if (state_ == State::Open) {
      CloseRecordingFile();
    }
    state_ = State::Stopped;
  }

  // Room for one line, or null when nothing is recorded any more.
  char* Room() {
    if (state_ == State::Unopened) {
      Open();
    }
    if (state_ == State::Open && bufferBytes - used_ < maxRecordedLineBytes) {
      WriteOut();
    }
    return state_ == State::Open ? buffer_ + used_ : nullptr;
  }

  void LineEnd(char* end) {
    *end++ = '\n';
    used_ = static_cast<uint32_t>(end - buffer_);
  }

  void FrameEnd() {
    ++frame_;
    if (used_ >= blockBytes) {
      WriteOut();
    }
  }

  uint64_t Frame() const { return frame_; }

 private:
  enum class State : uint8_t { Unopened, Open, Stopped };

  void Open() {
    state_ = OpenRecordingFile() ? State::Open : State::Stopped;
    if (state_ == State::Open) {
      LineEnd(PutRecordingHeader(buffer_, HALVENOR_VERSION));
    }
  }

  // A failed write stops the recording where its last whole block ends.
  void WriteOut() {
    if (state_ == State::Open && used_ != 0 && !WriteRecordingFile(buffer_, used_)) {
      CloseRecordingFile();
      state_ = State::Stopped;
    }
    used_ = 0;
  }

  State state_ = State::Unopened;
  uint32_t used_ = 0;
  uint64_t frame_ = 0;
  char buffer_[bufferBytes];
};

Recording recording;

}  // namespace

void RecordNativeCall(uint32_t hash, const uint32_t* asFilled, const SlotKind* kinds,
                      uint32_t count, ResultKind resultKind, uint32_t result) {
  if (char* out = recording.Room()) {
    RecordedCall call{recording.Frame(), hash,  NativeNameOf(hash), asFilled, kinds, count,
                      resultKind,        result};
    recording.LineEnd(PutNativeLine(out, call));
  }
}

void RecordKeyRead(int virtualKey, short state) {
  if (char* out = recording.Room()) {
    recording.LineEnd(PutKeyLine(out, recording.Frame(), virtualKey, state));
  }
}

void RecordWait(unsigned int milliseconds) {
  if (char* out = recording.Room()) {
    recording.LineEnd(PutWaitLine(out, recording.Frame(), milliseconds));
  }
  recording.FrameEnd();
}
