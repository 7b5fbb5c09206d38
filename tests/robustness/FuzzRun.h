// One run of the plug-in under a host that an input drives: the plug-in's code
// linked into this program, loaded afresh, run frame by frame with every
// invariant checked, ended and unloaded.
//
// Input, from its back: two bytes (the last one first, low byte first) give the
// frame at which the host ends the thread, then one byte per frame gives its
// key states and timer advance. From its front: the bytes the natives consume
// as they are called (FuzzedHost). Once the input runs out, frames go on with ordinary answers
// for one frame, and then only while a sequence is under way whose end is
// promised.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace halvenor_robust {

// Every broken promise of the run, in order; empty when it kept them all.
std::vector<std::string> RunInput(const std::uint8_t* data, std::size_t size);

// Host frames run by RunInput in this process so far.
std::uint64_t FramesRun();

}  // namespace halvenor_robust
