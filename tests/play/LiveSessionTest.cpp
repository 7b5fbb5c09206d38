// A live session stepped frame by frame: what the player does is taken in at
// the next frame and written into the scenario that plays the session again.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <thread>

#include "sim/play/LiveSession.h"

namespace {

constexpr int f4 = 115;
constexpr auto patience = std::chrono::seconds(20);

// A session paused from the start, played on a thread of its own.
class SteppedSession : public ::testing::Test {
 protected:
  // Pausing comes before the thread starts, so Play cannot run ahead of the first Step.
  explicit SteppedSession(sim::Scenario start = {})
      : session_(std::move(start), HALVENOR_PLUGIN_PATH) {
    session_.SetPaused(true);
    playing_ = std::thread([this] { session_.Play(); });
  }

  // Stop has to come first, since the join waits for Play to return. After End this joins the
  // empty thread left there.
  ~SteppedSession() override {
    session_.Stop();
    playing_.join();
  }

  // Plays one frame and returns its number.
  std::uint64_t Step() {
    // Taken before the step: read afterwards, it could already be the new frame, and the wait
    // would be for one more that nobody asked for. Before the first frame it is null and the wait
    // starts from nullopt.
    const std::shared_ptr<const sim::LiveFrame> before = session_.Latest();
    session_.Step();
    const std::shared_ptr<const sim::LiveFrame> after = session_.FrameAfter(
        before ? std::optional(before->snapshot.frame) : std::nullopt, patience);
    EXPECT_TRUE(after && (!before || after->snapshot.frame > before->snapshot.frame));
    // A failed expectation does not leave the function, so a null frame still needs an answer; 0
    // is also the first frame's number.
    return after ? after->snapshot.frame : 0;
  }

  // The join finishes Play before a test reads Played or Comments. The empty thread keeps playing_
  // joinable, because the destructor joins without asking and a second join of the same thread
  // would throw.
  void End() {
    session_.Stop();
    playing_.join();
    playing_ = std::thread([] {});
  }

  sim::LiveSession session_;
  std::thread playing_;
};

TEST_F(SteppedSession, StoppedBeforeItsFirstFramePlaysThatOneAndEnds) {
  End();
  EXPECT_EQ(session_.State().framesPlayed, 1u);
  EXPECT_EQ(session_.Played().frames, 1u);
}

// The key goes down after frame 0 and up after frame 2, which is recorded as down 1, up 3: up is
// the first frame without the key. The second hold starts at 4 and closes at 5, the count of
// frames played.
TEST_F(SteppedSession, AKeyHeldLiveIsAHoldFromTheNextFrameToTheFrameItIsLetGo) {
  EXPECT_EQ(Step(), 0u);
  session_.SetKey(f4, true);
  EXPECT_EQ(Step(), 1u);
  EXPECT_EQ(Step(), 2u);
  session_.SetKey(f4, false);
  EXPECT_EQ(Step(), 3u);
  session_.SetKey(f4, true);  // held to the end: let go where the session ends
  EXPECT_EQ(Step(), 4u);
  End();
  const sim::Scenario& played = session_.Played();
  EXPECT_EQ(played.frames, 5u);
  ASSERT_EQ(played.input.size(), 2u);
  EXPECT_EQ(played.input[0].code, f4);
  EXPECT_EQ(played.input[0].down, 1u);
  EXPECT_EQ(played.input[0].up, 3u);
  EXPECT_EQ(played.input[1].down, 4u);
  EXPECT_EQ(played.input[1].up, 5u);
  EXPECT_THAT(session_.Comments().input, ::testing::ElementsAre("live: F4 held in the browser",
                                                                "live: F4 held in the browser"));
}

// The press falls wholly between frames 0 and 1, yet it is recorded as down 1, up 2 and not lost.
TEST_F(SteppedSession, AKeyPressedAndLetGoBetweenFramesIsHeldForOne) {
  Step();
  session_.SetKey(f4, true);
  session_.SetKey(f4, false);
  EXPECT_EQ(Step(), 1u);
  End();
  ASSERT_EQ(session_.Played().input.size(), 1u);
  EXPECT_EQ(session_.Played().input[0].down, 1u);
  EXPECT_EQ(session_.Played().input[0].up, 2u);
}

sim::Scenario WithChangesAt(std::uint64_t frame) {
  sim::Scenario start;
  sim::WorldChange first;
  first.frame = frame;
  first.health = 150;
  sim::WorldChange later;
  later.frame = frame + 5;
  later.wanted = 3;
  start.changes = {first, later};
  return start;
}

class SteppedChanges : public SteppedSession {
 protected:
  SteppedChanges() : SteppedSession(WithChangesAt(1)) {}
};

// The live change carries no frame of its own and is recorded at 1, the next to play. It lands
// between the scenario's changes at 1 and 6, and the comments keep step with that list, empty for
// the scenario's own.
TEST_F(SteppedChanges, ALiveChangeFollowsTheScenariosChangesOfItsFrame) {
  Step();
  sim::WorldChange armour;
  armour.armour = 60;
  session_.Change(armour, "armour = 60");
  EXPECT_EQ(Step(), 1u);
  const std::shared_ptr<const sim::LiveFrame> frame = session_.Latest();
  ASSERT_TRUE(frame);
  EXPECT_EQ(frame->snapshot.health, 150);
  EXPECT_EQ(frame->snapshot.armour, 60);
  End();
  const std::vector<sim::WorldChange>& changes = session_.Played().changes;
  ASSERT_EQ(changes.size(), 3u);
  EXPECT_EQ(changes[0].health, 150);
  EXPECT_EQ(changes[1].frame, 1u);
  EXPECT_EQ(changes[1].armour, 60);
  EXPECT_EQ(changes[2].wanted, 3);
  EXPECT_THAT(session_.Comments().changes, ::testing::ElementsAre("", "live: armour = 60", ""));
}

}  // namespace
