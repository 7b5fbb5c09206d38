// How the simulated world answers each native of the host's catalogue.
#pragma once

#include <functional>
#include <string_view>
#include <vector>

#include "sim/scripthook/NativeCall.h"
#include "sim/world/World.h"

namespace sim {

using NativeAnswer = std::function<void(NativeCall&)>;

struct WorldNative {
  std::string_view name;
  NativeAnswer answer;
};

// One answer per native, each acting on the world. An answer that throws
// leaves the call's error set and writes nothing after the throw.
std::vector<WorldNative> WorldNatives(World& world);

}  // namespace sim
