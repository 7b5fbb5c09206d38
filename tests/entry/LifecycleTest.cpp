// The plug-in's life in a host process: load, name, register, frames, end, unload.
#include <gtest/gtest.h>

#include "tests/support/PluginTest.h"

namespace halvenor_test {
namespace {

using LifecycleTest = PluginTest;

std::vector<sim::WaitEvent> Waits(const std::vector<sim::Event>& events) {
  std::vector<sim::WaitEvent> waits;
  for (const sim::Event& event : events) {
    if (const auto* wait = std::get_if<sim::WaitEvent>(&event)) {
      waits.push_back(*wait);
    }
  }
  return waits;
}

TEST_F(LifecycleTest, LoadingNamesAndRegistersOneThread) {
  const sim::ThreadLifecycle& life = host.Lifecycle();
  EXPECT_EQ(life.constructed, 1);
  EXPECT_EQ(life.names, std::vector<std::string>{"Halvenor"});
  EXPECT_EQ(life.registered, 1);
  EXPECT_EQ(life.destroyed, 0);
  EXPECT_TRUE(host.events.empty()) << "nothing runs before the first frame";
}

TEST_F(LifecycleTest, UnloadDestroysTheThreadExactlyOnce) {
  RunFrames(3);
  Unload();
  EXPECT_EQ(host.Lifecycle().destroyed, 1);
  EXPECT_EQ(host.Lifecycle().constructed, 1);
}

TEST_F(LifecycleTest, EachLoadInOneProcessRegistersAndDestroysOnce) {
  for (int load = 0; load < 3; ++load) {
    Unload();
    Load();
    RunFrame();
  }
  Unload();
  EXPECT_EQ(host.Lifecycle().constructed, 4);
  EXPECT_EQ(host.Lifecycle().registered, 4);
  EXPECT_EQ(host.Lifecycle().destroyed, 4);
}

TEST_F(LifecycleTest, ThreadDeadBeforeTheFirstFrameCallsNoNative) {
  host.EndThreads();
  RunFrame();
  EXPECT_TRUE(host.AllThreadsReturned());
  EXPECT_TRUE(AllCalls().empty());
  EXPECT_TRUE(Waits(host.events).empty());
}

TEST_F(LifecycleTest, EveryPassEndsWithWaitZero) {
  RunFrames(3);
  std::vector<sim::WaitEvent> waits = Waits(host.events);
  ASSERT_EQ(waits.size(), 3u);
  for (std::uint64_t frame = 0; frame < 3; ++frame) {
    EXPECT_EQ(waits[frame].frame, frame);
    EXPECT_EQ(waits[frame].milliseconds, 0u);
    ASSERT_FALSE(CallsInFrame(frame).empty());
  }
  EXPECT_TRUE(std::holds_alternative<sim::WaitEvent>(host.events.back()));
}

TEST_F(LifecycleTest, EndedThreadReturnsAtItsNextTestAndCallsNothingMore) {
  RunFrames(2);
  host.EndThreads();
  RunFrame();
  EXPECT_TRUE(host.AllThreadsReturned());
  EXPECT_TRUE(CallsInFrame(2).empty());
  RunFrame();
  EXPECT_TRUE(CallsInFrame(3).empty());
}

TEST(PluginLoader, MissingFileIsNamedInTheError) {
  try {
    sim::LoadedPlugin plugin("/nonexistent/halvenor.so");
    FAIL() << "loaded a file that does not exist";
  } catch (const std::runtime_error& error) {
    EXPECT_NE(std::string(error.what()).find("/nonexistent/halvenor.so"), std::string::npos);
  }
}

TEST(PluginLoader, LibraryWithoutDllMainIsRefused) {
  EXPECT_THROW(sim::LoadedPlugin plugin(SCRIPTHOOK_LIBRARY_PATH), std::runtime_error);
}

}  // namespace
}  // namespace halvenor_test
