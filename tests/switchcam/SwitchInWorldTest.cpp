// The switch sequence against the simulated world: game-time timers slowed with
// the game, a camera the world keeps, ground under the destination.
#include <algorithm>
#include <cmath>
#include <optional>

#include <gmock/gmock.h>

#include "sim/world/World.h"
#include "sim/world/WorldNatives.h"
#include "tests/support/PluginTest.h"

namespace halvenor_test {
namespace {

using ::testing::IsEmpty;

bool SameBits(const sim::Vec3& a, const sim::Vec3& b) {
  return Bits(a.x) == Bits(b.x) && Bits(a.y) == Bits(b.y) && Bits(a.z) == Bits(b.z);
}

// The colour is not looked at, so the tint and the white flash both match.
bool IsFullScreenRect(const sim::Draw& draw) {
  const auto* rect = std::get_if<sim::RectDraw>(&draw);
  return rect != nullptr && rect->x == 0.0f && rect->y == 0.0f && rect->width == 2.0f &&
         rect->height == 2.0f;
}

std::size_t FullScreenRects(const sim::FrameSnapshot& frame) {
  return static_cast<std::size_t>(
      std::count_if(frame.draws.begin(), frame.draws.end(), IsFullScreenRect));
}

class SwitchInWorldTest : public PluginTest, public ::testing::WithParamInterface<bool> {
 protected:
  // F4, when used, is scheduled from frame 0, so the overlay is switched on before the sequence is
  // requested.
  static constexpr std::uint64_t f3Frame = 2;

  void SetUp() override {
    PluginTest::SetUp();
    scenario.player.position = {10.0f, 20.0f, 5.0f};
    // With a slope on both axes the ground height depends on x and y, so the test can tell the
    // height under the destination from the height under the starting point.
    scenario.ground = {.height = 3.0f, .slopeX = 0.01f, .slopeY = -0.02f};
    if (GetParam()) {
      scenario.input.push_back({f4Key, 0, 1});
    }
    scenario.input.push_back({f3Key, f3Frame, f3Frame + 2});
    world.emplace(scenario);
    for (const sim::WorldNative& native : sim::WorldNatives(*world)) {
      host.Handle(native.name, native.answer);
    }
  }

  sim::FrameSnapshot RunWorldFrame() {
    // The order matters: the world opens the frame under the host's number, its key states are
    // copied to the host, and only then does the plug-in run. The snapshot is taken last, so it
    // includes that run's effects.
    world->BeginFrame(host.Frame());
    for (int code : {rightMouseButtonKey, tabKey, f3Key, f4Key}) {
      host.SetKeyDown(code, world->KeyDown(code));
    }
    host.RunFrame();
    return world->EndFrame();
  }

  sim::Scenario scenario;  // the world keeps a reference
  // Empty until SetUp has filled the scenario. Being declared after it, the world is also
  // destroyed before the scenario it refers to.
  std::optional<sim::World> world;
};

TEST_P(SwitchInWorldTest, F3PressRunsTheSequenceToItsEndAndHandsTheViewBack) {
  const sim::Vec3 startedAt = scenario.player.position;
  // The loop includes f3Frame itself: frames 0, 1 and 2 must all show no scripted camera, and the
  // frame run after the loop is the first that may.
  for (std::uint64_t frame = 0; frame <= f3Frame; ++frame) {
    sim::FrameSnapshot before = RunWorldFrame();
    EXPECT_FALSE(before.scriptedCams) << "frame " << frame << ": the start waits a frame";
  }

  constexpr int maxFrames = 5000;
  sim::FrameSnapshot frame = RunWorldFrame();
  int running = 0;
  // The count rises only while scripted cameras are active, and the cap turns a sequence that
  // never ends into a failure instead of a hang.
  while (frame.scriptedCams && running++ < maxFrames) {
    EXPECT_EQ(Bits(frame.timeScale), Bits(0.1f));
    EXPECT_EQ(frame.filter, "binocular");
    EXPECT_GE(FullScreenRects(frame), 1u) << "the tint, running frame " << running;
    EXPECT_EQ(world->scriptedCameras.size(), 1u);
    frame = RunWorldFrame();
  }
  ASSERT_FALSE(frame.scriptedCams) << "still running after " << maxFrames << " frames";
  // The bound works out at 90 frames. At a tenth of the speed, 150 ms of game time takes 1500 ms,
  // so six stages need 9000 ms, which is more than 90 frames whenever a frame is shorter than 100
  // ms.
  EXPECT_GT(running, 6 * 150 / 10) << "six timed stages of 150 ms at a tenth of the speed";

  EXPECT_EQ(Bits(frame.timeScale), Bits(1.0f));
  EXPECT_EQ(frame.filter, std::nullopt);
  EXPECT_THAT(world->scriptedCameras, IsEmpty()) << "the finished sequence's camera is released";
  EXPECT_EQ(world->camerasCreated, 1u);
  EXPECT_TRUE(SameBits(frame.viewPosition, world->GameCameraPose().position));

  // Searches the calls of the whole run, so a second move at any point fails the test. Coordinates
  // start at argument 1, after the character.
  Calls moves = Named(AllCalls(), "SET_CHAR_COORDINATES");
  ASSERT_EQ(moves.size(), 1u);
  const sim::Vec3 destination{FloatArg(*moves[0], 1), FloatArg(*moves[0], 2),
                              FloatArg(*moves[0], 3)};
  EXPECT_FALSE(SameBits(destination, startedAt));
  // The destination is drawn at random, so x and y are checked only against their range, while z
  // must match the ground exactly.
  EXPECT_LE(std::fabs(destination.x), 1000.0f);
  EXPECT_LE(std::fabs(destination.y), 1000.0f);
  EXPECT_EQ(Bits(destination.z), Bits(world->GroundHeight(destination.x, destination.y)));
  EXPECT_TRUE(SameBits(frame.playerPosition, destination));

  // The last flash fades at full speed; then nothing covers the screen.
  frame = RunWorldFrame();
  frame = RunWorldFrame();
  EXPECT_EQ(FullScreenRects(frame), 0u);
  EXPECT_EQ(frame.hudHidden, GetParam()) << "the overlay kept its state";
}

INSTANTIATE_TEST_SUITE_P(Overlay, SwitchInWorldTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& test) {
                           return test.param ? "OverlayOn" : "OverlayOff";
                         });

}  // namespace
}  // namespace halvenor_test
