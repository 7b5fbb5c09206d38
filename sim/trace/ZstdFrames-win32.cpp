#include <stdexcept>

#include "sim/trace/ZstdFrames.h"

namespace sim {

// The Windows runner is built without libzstd: Debian packages none for MinGW.
struct ZstdFrames::Impl {};

ZstdFrames::ZstdFrames(std::ostream&) {
  throw std::runtime_error("this Windows build writes no compressed trace (no libzstd)");
}

ZstdFrames::~ZstdFrames() = default;

void ZstdFrames::Write(std::string_view) {}

void ZstdFrames::EndOfTraceFrame() {}

void ZstdFrames::Finish() {}

}  // namespace sim
