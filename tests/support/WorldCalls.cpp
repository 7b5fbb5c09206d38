/*
 * Runs single natives against a simulated world and hands back what the host recorded for them.
 * Start has to come first: it builds the world and registers the world's answers with the shared
 * host, which Call then invokes by hashed name. Written and Result go through Call and reduce the
 * recorded event to one raw 32-bit value. A frame is open from Start onwards, and NextFrame closes
 * it and opens its successor.
 */
#include "tests/support/WorldCalls.h"

#include <array>

#include "sim/world/WorldNatives.h"

namespace halvenor_test {

void WorldCalls::Start() {
  host.Reset();
  world = std::make_unique<sim::World>(scenario);
  for (const sim::WorldNative& native : sim::WorldNatives(*world)) {
    host.Handle(native.name, native.answer);
  }
  world->BeginFrame(0);
}

sim::NativeEvent WorldCalls::Call(std::string_view name, const std::vector<Arg>& args) {
  NativeContext context{};
  std::array<std::uint32_t, maxNativeArgs> outs{};
  // Result and arguments share one block, so both pointers aim at slot 0.
  context.resultPtr = context.argsPtr = &context.argSlots[0];
  context.argCount = static_cast<std::uint32_t>(args.size());
  for (std::size_t slot = 0; slot < args.size(); ++slot) {
    const Arg& arg = args[slot];
    std::uintptr_t address = 0;
    if (arg.kind == Arg::Kind::Text) {
      address = reinterpret_cast<std::uintptr_t>(arg.text.c_str());
    } else if (arg.kind == Arg::Kind::Out) {
      address = reinterpret_cast<std::uintptr_t>(&outs[slot]);
    }
    context.argSlots[slot] =
        arg.kind == Arg::Kind::Word ? arg.word : static_cast<std::uint32_t>(address);
  }
  host.Invoke(context, sim::HashNativeName(name));
  return std::get<sim::NativeEvent>(host.events.back());
}

std::uint32_t WorldCalls::Written(std::string_view name, const std::vector<Arg>& args,
                                  std::size_t slot) {
  sim::NativeEvent call = Call(name, args);
  EXPECT_EQ(call.error, "") << name;
  EXPECT_TRUE(call.slots.at(slot).written.has_value()) << name << " wrote nothing in " << slot;
  // A missing value has already failed the expectation above; the 0 only lets the test carry on.
  return call.slots.at(slot).written.value_or(0);
}

std::uint32_t WorldCalls::Result(std::string_view name, const std::vector<Arg>& args) {
  sim::NativeEvent call = Call(name, args);
  EXPECT_EQ(call.error, "") << name;
  EXPECT_TRUE(call.result.has_value()) << name;
  return call.result.value_or(0);
}

sim::FrameSnapshot WorldCalls::NextFrame() {
  sim::FrameSnapshot snapshot = world->EndFrame();
  world->BeginFrame(snapshot.frame + 1);
  return snapshot;
}

}  // namespace halvenor_test
