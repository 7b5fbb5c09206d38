// A trace's first line: which format and version it is written in, by which
// simulator, and the run it records. Nothing in it names a path, a machine or
// a time, so that the same run gives the same trace anywhere.
#pragma once

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "sim/world/FrameWindow.h"

namespace sim {

// The version of this halvenor-sim, from the VERSION file.
std::string_view SimulatorVersion();

// The newest version of the format this simulator reads and writes: 1.1 adds
// recordings, made in the game by the recorder build of the plug-in.
inline constexpr int traceFormatMajor = 1;
inline constexpr int traceFormatMinor = 1;

struct TraceHeader {
  int formatMajor = 1;
  int formatMinor = 0;
  std::string simulator;  // empty in a recording
  // The version of the recorder build that wrote a recording; empty in a run's trace.
  std::string recorder;
  // A recording cannot know how many frames it will hold, nor how long they last.
  std::optional<std::uint64_t> frames;
  std::optional<double> frameMs;
  std::optional<FrameWindow> window;

  bool Recording() const { return !recorder.empty(); }
};

// The header of a run's trace this simulator writes: version 1.0, since it
// holds nothing that 1.1 adds.
TraceHeader CurrentTraceHeader(std::uint64_t frames, double frameMs,
                               std::optional<FrameWindow> window);

// Without its line end. A recording's has the recorder in place of the
// simulator and the run's length.
std::string TraceHeaderLine(const TraceHeader& header);

// A line that is no header of a trace this simulator can read.
class TraceHeaderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws TraceHeaderError saying what is wrong: not a header line, another
// format, a major version newer than this simulator reads, or a field missing
// that a trace of its kind has.
TraceHeader ParseTraceHeader(std::string_view line);

}  // namespace sim
