// A fixture that answers natives from a simulated world, calling them through
// the host as the plug-in would, without loading the plug-in.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "sim/scripthook/Host.h"
#include "sim/world/World.h"

namespace halvenor_test {

// One argument as the plug-in passes it.
struct Arg {
  enum class Kind { Word, Text, Out } kind = Kind::Word;
  std::uint32_t word = 0;
  std::string text;
};

inline Arg I(std::int32_t value) {
  return {Arg::Kind::Word, static_cast<std::uint32_t>(value), {}};
}
inline Arg U(std::uint32_t value) {
  return {Arg::Kind::Word, value, {}};
}
inline Arg F(float value) {
  return {Arg::Kind::Word, std::bit_cast<std::uint32_t>(value), {}};
}
inline Arg B(bool value) {
  return {Arg::Kind::Word, value ? 1u : 0u, {}};
}
inline Arg T(std::string text) {
  return {Arg::Kind::Text, 0, std::move(text)};
}
inline Arg Out() {
  return {Arg::Kind::Out, 0, {}};
}

class WorldCalls : public ::testing::Test {
 protected:
  sim::Scenario scenario;
  std::unique_ptr<sim::World> world;
  sim::Host& host = sim::Host::Instance();

  // Builds the world from `scenario` and begins its first frame.
  void Start();
  void TearDown() override { host.Reset(); }

  // The recorded call: what was written, the result and the error.
  sim::NativeEvent Call(std::string_view name, const std::vector<Arg>& args);
  // What the call wrote through the out-argument in the slot (fails if nothing).
  std::uint32_t Written(std::string_view name, const std::vector<Arg>& args, std::size_t slot);
  float WrittenFloat(std::string_view name, const std::vector<Arg>& args, std::size_t slot) {
    return std::bit_cast<float>(Written(name, args, slot));
  }
  std::uint32_t Result(std::string_view name, const std::vector<Arg>& args);
  bool BoolResult(std::string_view name, const std::vector<Arg>& args) {
    return (Result(name, args) & 0xffu) != 0;
  }
  // Ends the frame and begins the next one.
  sim::FrameSnapshot NextFrame();
};

}  // namespace halvenor_test
