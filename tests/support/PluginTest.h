// A fixture that loads the built plug-in into the substitute host and runs it
// frame by frame, with helpers to read back what it called.
#pragma once

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/loader/PluginLoader.h"
#include "sim/scripthook/Host.h"
#include "sim/world/ScenarioKeys.h"

namespace halvenor_test {

using Calls = std::vector<const sim::NativeEvent*>;

using sim::f3Key;
using sim::f4Key;
using sim::rightMouseButtonKey;
using sim::tabKey;

class PluginTest : public ::testing::Test {
 protected:
  sim::Host& host = sim::Host::Instance();
  std::unique_ptr<sim::LoadedPlugin> plugin;

  void SetUp() override;
  void TearDown() override;

  void Load();
  void Unload();
  // Runs one host frame with exactly the given keys held.
  void RunFrame(std::initializer_list<int> keysDown = {});
  void RunFrames(int count, std::initializer_list<int> keysDown = {});

  Calls AllCalls() const;
  Calls CallsInFrame(std::uint64_t frame) const;
  // The frame the host ran last.
  Calls LastFrameCalls() const { return CallsInFrame(host.Frame() - 1); }
  void ClearEvents() { host.events.clear(); }

 private:
  std::vector<int> held_;
};

std::vector<std::string> Names(const Calls& calls);
Calls Named(const Calls& calls, std::string_view name);
std::vector<std::uint32_t> Words(const sim::NativeEvent& call);
inline std::uint32_t Bits(float value) {
  return std::bit_cast<std::uint32_t>(value);
}
inline float FloatArg(const sim::NativeEvent& call, std::size_t slot) {
  return std::bit_cast<float>(call.slots.at(slot).word);
}

}  // namespace halvenor_test
