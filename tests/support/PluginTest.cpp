/*
 * Each test starts with a reset host and a freshly loaded plug-in, and frames then run with a
 * chosen set of keys down. The readers filter the host's event list into pointers to its own
 * native events, so a Calls value must not be used after ClearEvents.
 */
#include "tests/support/PluginTest.h"

#include <algorithm>

namespace halvenor_test {

void PluginTest::SetUp() {
  host.Reset();
  Load();
}

void PluginTest::TearDown() {
  Unload();
}

void PluginTest::Load() {
  plugin = std::make_unique<sim::LoadedPlugin>(HALVENOR_PLUGIN_PATH);
}

void PluginTest::Unload() {
  plugin.reset();
}

void PluginTest::RunFrame(std::initializer_list<int> keysDown) {
  // The old keys go up before the new ones go down, so a key in both sets ends down: after {1, 2},
  // a frame with {2, 3} leaves only 1 released.
  for (int key : held_) {
    host.SetKeyDown(key, false);
  }
  held_.assign(keysDown.begin(), keysDown.end());
  for (int key : held_) {
    host.SetKeyDown(key, true);
  }
  host.RunFrame();
}

void PluginTest::RunFrames(int count, std::initializer_list<int> keysDown) {
  for (int frame = 0; frame < count; ++frame) {
    RunFrame(keysDown);
  }
}

Calls PluginTest::AllCalls() const {
  Calls calls;
  for (const sim::Event& event : host.events) {
    if (const auto* call = std::get_if<sim::NativeEvent>(&event)) {
      calls.push_back(call);
    }
  }
  return calls;
}

Calls PluginTest::CallsInFrame(std::uint64_t frame) const {
  Calls calls = AllCalls();
  std::erase_if(calls, [frame](const sim::NativeEvent* call) { return call->frame != frame; });
  return calls;
}

std::vector<std::string> Names(const Calls& calls) {
  std::vector<std::string> names;
  for (const sim::NativeEvent* call : calls) {
    // A call without info still gets an entry, which keeps names and calls matched by index.
    names.emplace_back(call->info != nullptr ? call->info->name : "?");
  }
  return names;
}

Calls Named(const Calls& calls, std::string_view name) {
  Calls named;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(named),
               [name](const sim::NativeEvent* call) {
                 return call->info != nullptr && call->info->name == name;
               });
  return named;
}

std::vector<std::uint32_t> Words(const sim::NativeEvent& call) {
  std::vector<std::uint32_t> words;
  for (const sim::SlotRecord& slot : call.slots) {
    words.push_back(slot.word);
  }
  return words;
}

}  // namespace halvenor_test
