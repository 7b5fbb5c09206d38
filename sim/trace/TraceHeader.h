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

struct TraceHeader {
  int formatMajor = 1;
  int formatMinor = 0;
  std::string simulator;
  std::uint64_t frames = 0;
  double frameMs = 0.0;
  std::optional<FrameWindow> window;
};

// The header of a trace this simulator writes.
TraceHeader CurrentTraceHeader(std::uint64_t frames, double frameMs,
                               std::optional<FrameWindow> window);

// Without its line end.
std::string TraceHeaderLine(const TraceHeader& header);

// A line that is no header of a trace this simulator can read.
class TraceHeaderError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws TraceHeaderError saying what is wrong: not a header line, another
// format, or a major version newer than this simulator reads.
TraceHeader ParseTraceHeader(std::string_view line);

}  // namespace sim
