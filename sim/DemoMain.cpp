// A short built-in run of the plug-in in the substitute host: a few frames with
// F4 and F3 pressed, printing every native call the plug-in made.
#include <bit>
#include <cstdio>
#include <exception>

#include "sim/PluginLoader.h"
#include "sim/host/Host.h"

namespace {

constexpr int framesToRun = 8;
constexpr int f3Key = 0x72;
constexpr int f4Key = 0x73;

void PrintCall(const sim::NativeEvent& call) {
  std::printf("frame %llu  %s(", static_cast<unsigned long long>(call.frame),
              call.info != nullptr ? call.info->name.data() : "?");
  for (std::size_t slot = 0; slot < call.slots.size(); ++slot) {
    std::printf("%s0x%08x", slot == 0 ? "" : ", ", call.slots[slot].word);
  }
  std::printf(")%s\n", call.error.empty() ? "" : ("  error: " + call.error).c_str());
}

}  // namespace

int main() {
  try {
    sim::Host& host = sim::Host::Instance();
    sim::LoadedPlugin plugin(sim::BuiltPluginPath());
    for (int frame = 0; frame < framesToRun; ++frame) {
      host.SetKeyDown(f4Key, frame == 1);
      host.SetKeyDown(f3Key, frame == 3);
      host.RunFrame();
    }
    plugin.Unload();
    for (const sim::Event& event : host.events) {
      if (const auto* call = std::get_if<sim::NativeEvent>(&event)) {
        PrintCall(*call);
      }
    }
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "halvenor-demo: %s\n", error.what());
    return 2;
  }
}
