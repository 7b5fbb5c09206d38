// The trace's lines as the JSON library writes them: the writer the trace had
// before it wrote its lines itself, kept as the reference that every line of
// the new writer must equal byte for byte. Floats are the double of the same
// value, written back in std::to_chars's shortest form for a float.
#pragma once

#include <string>

#include "sim/scripthook/Events.h"
#include "sim/world/FrameSnapshot.h"

namespace halvenor_test {

std::string JsonTraceLine(const sim::Event& event);
std::string JsonTraceLine(const sim::FrameSnapshot& snapshot);

}  // namespace halvenor_test
