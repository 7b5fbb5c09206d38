// A recording read frame by frame for a replay: any whole trace (a run's,
// plain or compressed, the Windows runner's, or a recording made in the game by
// the recorder build). Each frame is read whole before it is replayed, so that
// a recording cut short is replayed to its last whole frame and no further.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "sim/trace/TraceHeader.h"
#include "sim/trace/TraceReader.h"

namespace sim {

enum class RecordedKind : std::uint8_t { Native, Key, Wait, State };

struct RecordedLine {
  std::uint64_t number = 0;
  RecordedKind kind = RecordedKind::Native;
  std::string_view text;  // into its frame's storage
};

struct RecordedFrame {
  std::uint64_t number = 0;
  // The plug-in's requests with the host's answers, in order.
  std::vector<RecordedLine> events;
  // The world's state at the frame's end, where the trace has it (a recording
  // made in the game has none).
  std::optional<RecordedLine> state;
  std::string storage;  // the lines' text
};

// "PATH:LINE: reason": a recording no replay can use.
class RecordingError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// What is wrong with a line that is not one sound JSON object, as the trace
// reader says it; none for a sound line. The reader leaves the lines of a
// recording to its reader, which checks those it does not find equal to the
// replay's own.
std::optional<std::string> LineProblem(std::string_view line);

class Recording {
 public:
  // Throws RecordingError for a file that cannot be read, a format newer than
  // this simulator reads (1.1), or a windowed trace, which does not start
  // where the plug-in starts.
  explicit Recording(const std::filesystem::path& path);

  const TraceHeader& Header() const { return reader_.Header(); }
  const std::filesystem::path& Path() const { return path_; }

  // The next whole frame into frame; false at the end of the recording or
  // where it is cut. Throws RecordingError naming the line for a line that is
  // not a trace event or frames out of order.
  bool NextFrame(RecordedFrame& frame);

  // Where the recording is cut short, once NextFrame has found it so: the
  // line at fault, and why.
  struct Cut {
    std::uint64_t line = 0;
    std::string reason;
  };
  const std::optional<Cut>& CutShort() const { return cut_; }

 private:
  [[noreturn]] void Fail(std::uint64_t line, const std::string& reason) const;
  RecordedKind KindOf(const TraceReadLine& line, std::uint64_t& frame) const;
  std::optional<RecordedKind> KindInFrame(std::string_view text) const;
  bool ClosesFrame(RecordedKind kind) const;
  bool FrameCut(std::uint64_t line, const std::string& reason);

  std::filesystem::path path_;
  TraceReader reader_;
  std::uint64_t nextFrame_ = 0;
  std::uint64_t lastLine_ = 1;
  std::optional<Cut> cut_;
  bool ended_ = false;
  // The frame being read: its lines' start, and where each line is in its storage.
  std::string framePrefix_;
  struct Placed {
    std::uint64_t number;
    RecordedKind kind;
    std::size_t offset, size;
  };
  std::vector<Placed> placed_;
};

}  // namespace sim
