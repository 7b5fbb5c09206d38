// Compresses a trace as it is written into a sequence of independent zstd
// frames, each starting at a trace frame's first line, so that a reader can
// start at any zstd frame without what comes before it. Memory stays constant
// however long the run.
#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string_view>

namespace sim {

class ZstdFrames {
 public:
  // Trace bytes past which the zstd frame ends at the next trace frame's end.
  static constexpr std::uint64_t frameInputBytes = 1u << 20;

  // Throws std::runtime_error when this build cannot compress.
  explicit ZstdFrames(std::ostream& out);
  ~ZstdFrames();
  ZstdFrames(const ZstdFrames&) = delete;
  ZstdFrames& operator=(const ZstdFrames&) = delete;

  void Write(std::string_view bytes);
  // Called after each trace frame's last line.
  void EndOfTraceFrame();
  // Ends the last zstd frame; call once, after the last line.
  void Finish();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace sim
