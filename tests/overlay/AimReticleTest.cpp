// The aiming reticle: the march along the camera's line of sight, the find, the
// time scale it sends and the sprite, call by call with every probe's words.
#include <cmath>
#include <optional>

#include "tests/overlay/OverlayTest.h"
#include "tests/overlay/ReticleWorld.h"

namespace halvenor_test {
namespace {

// Places a camera and characters in a simulated world, runs overlay frames with the right mouse
// button held, and compares the reticle's native calls with those a separate model derives from
// the same world. Tests change the world between frames, and the handlers and the model both
// answer from its current state. The model follows the plug-in from frame to frame, because the
// aim direction and the last closest character outlive a frame; it is therefore asked once for
// each aiming frame, after that frame has run. Expectations written out by hand check the model's
// result as well.
class AimReticleTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    // The handlers are installed once, yet the tests alter the world afterwards, so the answers
    // must come from the world as it is at the time of a call.
    HandleReticleNatives(host, world);
  }
  // The reticle's calls of the last frame: with wanted level 0 and the ability
  // idle, everything after the one wanted-level question.
  std::vector<std::string> ReticleCalls() const {
    return Describe(LastFrameCallsAfter("IS_WANTED_LEVEL_GREATER"));
  }
  // Runs a frame with the right mouse button held and checks it against the model.
  ReticleModel::Run RunAimingFrame() {
    RunFrame({rightMouseButtonKey});
    // The false says that no slow motion is expected from a find, so this helper fits only frames
    // in which the ability is idle.
    ReticleModel::Run run = model.Expect(world, false, LatestTexture("RADAR_LEVEL"));
    EXPECT_EQ(ReticleCalls(), run.calls);
    return run;
  }
  Calls LastFrameBoxes() const { return Named(LastFrameCalls(), "IS_AREA_OCCUPIED"); }

  World world;
  ReticleModel model;
};

TEST_F(AimReticleTest, ButtonUpCallsNothing) {
  // This character stands where an aiming frame would find it, so the released button is what
  // keeps the reticle quiet.
  world.characters = {{targetPed, {20.0f, 0.0f, 0.0f}}};
  SwitchOverlayOn();
  RunFrame();
  EXPECT_EQ(ReticleCalls(), std::vector<std::string>{});
}

// Probes start at distance 4 and are 0.4 apart: 4 + 239 * 0.4 = 99.6 for the 240th.
TEST_F(AimReticleTest, NothingFoundMarches240ProbesToAbout99Point6) {
  SwitchOverlayOn();
  // Repeated frames show that the march starts again at 4 and does not go on from where the last
  // one stopped.
  for (int frame = 0; frame < 3; ++frame) {
    ASSERT_FALSE(RunAimingFrame().found);
    // Looking along +x from the origin: each box's lower x is the distance less 0.2.
    Calls boxes = LastFrameBoxes();
    ASSERT_EQ(boxes.size(), 240u) << "frame " << frame;
    EXPECT_EQ(boxes.front()->slots[0].word, Bits(4.0f - 0.2f));
    EXPECT_NEAR(FloatArg(*boxes.back(), 0) + 0.2f, 99.6f, 0.001f);
    EXPECT_EQ(ReticleCalls().back(), ReticleSprite(LatestTexture("RADAR_LEVEL"), 0.5f, -1));
    EXPECT_TRUE(Named(LastFrameCalls(), "SET_TIME_SCALE").empty());
  }
}

TEST_F(AimReticleTest, BeforeTheCameraEverExistsEveryProbeIsTheCameraPosition) {
  world.camExists = false;
  // Away from the origin, so the test can tell that the position is used although no direction has
  // ever been read.
  world.camPos = Vec{3.0f, 4.0f, 5.0f};
  SwitchOverlayOn();
  RunAimingFrame();
  std::vector<std::string> boxes = Describe(LastFrameBoxes());
  ASSERT_EQ(boxes.size(), 240u);
  // The direction is still zero, so the distance adds nothing and each probe is the camera
  // position plus and minus 0.2: x = 3 gives 2.8 to 3.2.
  std::string cube = Call("IS_AREA_OCCUPIED", {Float(2.8f), Float(3.8f), Float(4.8f), Float(3.2f),
                                               Float(4.2f), Float(5.2f), Bool(false), Bool(false),
                                               Bool(true), Bool(false), Bool(false)});
  EXPECT_EQ(boxes, std::vector<std::string>(240, cube));
}

// The angles are in degrees, and found is set by hand, so it does not depend on the model.
struct SightCase {
  const char* name;
  float pitch;
  float yaw;
  std::vector<Character> characters;  // placed relative to the camera
  bool found;
};

void PrintTo(const SightCase& tested, std::ostream* out) {
  *out << tested.name;
}

class LineOfSight : public AimReticleTest, public ::testing::WithParamInterface<SightCase> {};

TEST_P(LineOfSight, FindsTheAimedCharacterOnTheLineOnly) {
  // A camera away from the origin makes a march that ignores the camera's position miss the
  // characters.
  const Vec camera = {12.5f, -40.25f, 6.0f};
  world.camPos = camera;
  world.pitch = GetParam().pitch;
  world.yaw = GetParam().yaw;
  for (Character character : GetParam().characters) {
    world.characters.push_back({character.ped, camera + character.at});
  }
  SwitchOverlayOn();
  // RunAimingFrame has already compared the calls with the model; this compares the outcome with
  // the table.
  EXPECT_EQ(RunAimingFrame().found, GetParam().found);
  std::int32_t shade = GetParam().found ? 50 : -1;
  EXPECT_EQ(ReticleCalls().back(), ReticleSprite(LatestTexture("RADAR_LEVEL"), 0.5f, shade));
}

// The heading is yaw + 90 degrees: yaw -90 looks along +x, 0 along +y and 90 along -x. Twenty
// units at pitch 30 give x = 17.320508 and z = 10; eight units at pitch -45 and heading 45 give 4,
// 4, -5.656854. At the far end, 99.7 lies inside the last box, 99.4 to 99.8, and 100.5 lies
// outside. A bystander can occupy a box without ending the march, because the player is not aiming
// at that character.
INSTANTIATE_TEST_SUITE_P(
    Reticle, LineOfSight,
    ::testing::Values(
        SightCase{"AlongX", 0.0f, -90.0f, {{targetPed, {20.0f, 0.0f, 0.0f}}}, true},
        SightCase{"AlongY", 0.0f, 0.0f, {{targetPed, {0.0f, 12.0f, 0.0f}}}, true},
        SightCase{"AlongMinusX", 0.0f, 90.0f, {{targetPed, {-30.0f, 0.0f, 0.0f}}}, true},
        SightCase{"PitchedUp", 30.0f, -90.0f, {{targetPed, {17.320508f, 0.0f, 10.0f}}}, true},
        SightCase{
            "PitchedDownDiagonal", -45.0f, -45.0f, {{targetPed, {4.0f, 4.0f, -5.656854f}}}, true},
        SightCase{"Behind", 0.0f, -90.0f, {{targetPed, {-20.0f, 0.0f, 0.0f}}}, false},
        SightCase{"OffTheLine", 0.0f, -90.0f, {{targetPed, {20.0f, 2.0f, 0.0f}}}, false},
        SightCase{"AtTheLastProbe", 0.0f, -90.0f, {{targetPed, {99.7f, 0.0f, 0.0f}}}, true},
        SightCase{"BeyondTheLastProbe", 0.0f, -90.0f, {{targetPed, {100.5f, 0.0f, 0.0f}}}, false},
        SightCase{"BystanderDoesNotStopTheMarch",
                  0.0f,
                  -90.0f,
                  {{bystanderPed, {10.0f, 0.0f, 0.0f}}, {targetPed, {30.0f, 0.0f, 0.0f}}},
                  true},
        SightCase{"OnlyABystander", 0.0f, -90.0f, {{bystanderPed, {10.0f, 0.0f, 0.0f}}}, false}),
    CaseName());

// As stated: in double precision of the float angle, brought back to float.
float DoubleCos(float angle) {
  return static_cast<float>(std::cos(static_cast<double>(angle)));
}
float DoubleSin(float angle) {
  return static_cast<float>(std::sin(static_cast<double>(angle)));
}
// The float overloads: in single precision throughout.
float SingleCos(float angle) {
  return std::cos(angle);
}
float SingleSin(float angle) {
  return std::sin(angle);
}

// Builds a unit vector from angles already in radians; pitch 30 degrees with heading 0 gives about
// (0.866, 0, 0.5). The parameters cos and sin hide the library functions, so a case can change the
// precision of one without touching the other.
Vec LineFromRadians(float pitch, float heading, float (*cos)(float), float (*sin)(float)) {
  return {cos(heading) * cos(pitch), sin(heading) * cos(pitch), sin(pitch)};
}

constexpr float degreesToRadians = 0.017453292f;

// The line of sight as rewrites of the stated arithmetic would give it.
struct RewriteCase {
  const char* name;
  // Takes degrees, so the conversion to radians is part of what a rewrite may do differently.
  Vec (*line)(float pitchDegrees, float yawDegrees);
};

void PrintTo(const RewriteCase& tested, std::ostream* out) {
  *out << tested.name;
}

class RoundingRewrite : public AimReticleTest, public ::testing::WithParamInterface<RewriteCase> {};

// The rewrites are equal on paper and differ only in rounding, so most checks could not tell them
// apart. The test first searches for a yaw where the difference is visible, then marches at that
// yaw and compares all the probe words with the model.
TEST_P(RoundingRewrite, YawWhereTheRewriteDisagreesMarchesTheStatedLine) {
  const Vec camera = {1.5f, -2.0f, 1.0f};
  const float pitch = 12.5f;
  // Uses distance 4, the first probe, so a difference here shows in the first box of the march.
  auto firstCube = [&camera](Vec line) {
    return ProbeCube(
        {camera.x + 4.0f * line.x, camera.y + 4.0f * line.y, camera.z + 4.0f * line.z});
  };
  // A yaw at which the rewrite already moves the first probe's cube.
  std::optional<float> yaw;
  // 800 steps of 0.45 degrees cover the full circle from -180 to 179.55, and the search stops at
  // the first yaw that differs.
  for (int step = 0; step < 800 && !yaw; ++step) {
    float candidate = -180.0f + 0.45f * static_cast<float>(step);
    if (firstCube(AimDirection(pitch, candidate)) != firstCube(GetParam().line(pitch, candidate))) {
      yaw = candidate;
    }
  }
  // Without such a yaw the rest would pass for the rewrite too and prove nothing; the value is
  // also dereferenced below.
  ASSERT_TRUE(yaw.has_value()) << "no yaw tells the roundings apart";
  world.camPos = camera;
  world.pitch = pitch;
  world.yaw = *yaw;
  Vec line = AimDirection(pitch, *yaw);
  world.characters = {{targetPed, camera + Vec{12.0f * line.x, 12.0f * line.y, 12.0f * line.z}}};
  SwitchOverlayOn();
  EXPECT_TRUE(RunAimingFrame().found) << "yaw " << *yaw;
}

INSTANTIATE_TEST_SUITE_P(
    Reticle, RoundingRewrite,
    ::testing::Values(RewriteCase{"HeadingOffsetTurnedApart",
                                  [](float pitch, float yaw) {
                                    // Converts yaw and the 90 degrees separately and then adds
                                    // them, which rounds differently from converting their sum.
                                    return LineFromRadians(
                                        pitch * degreesToRadians,
                                        yaw * degreesToRadians + 90.0f * degreesToRadians,
                                        DoubleCos, DoubleSin);
                                  }},
                      RewriteCase{"CosineInSinglePrecision",
                                  [](float pitch, float yaw) {
                                    // Only the cosine changes here; the sum of angles and the sine
                                    // stay as stated, so a failure points to one operation. The
                                    // next case does the same for the sine.
                                    return LineFromRadians(pitch * degreesToRadians,
                                                           (yaw + 90.0f) * degreesToRadians,
                                                           SingleCos, DoubleSin);
                                  }},
                      RewriteCase{"SineInSinglePrecision",
                                  [](float pitch, float yaw) {
                                    return LineFromRadians(pitch * degreesToRadians,
                                                           (yaw + 90.0f) * degreesToRadians,
                                                           DoubleCos, SingleSin);
                                  }}),
    CaseName());

TEST_F(AimReticleTest, DirectionIsKeptWhenTheCameraStopsExisting) {
  world.pitch = 10.0f;
  world.yaw = 30.0f;
  world.camPos = Vec{1.0f, 2.0f, 3.0f};
  SwitchOverlayOn();
  RunAimingFrame();
  // Gone: the compass still reads new angles, the reticle marches the old line
  // from this frame's position.
  world.camExists = false;
  world.pitch = -20.0f;
  world.yaw = 170.0f;
  world.camPos = Vec{-7.0f, 8.5f, 0.25f};
  // The target is placed along the first frame's direction but measured from the second frame's
  // position, so a find needs the old line and the new camera position together.
  Vec kept = AimDirection(10.0f, 30.0f);
  world.characters = {
      {targetPed, {-7.0f + 20.0f * kept.x, 8.5f + 20.0f * kept.y, 0.25f + 20.0f * kept.z}}};
  EXPECT_TRUE(RunAimingFrame().found);
  EXPECT_EQ(Named(LastFrameCalls(), "GET_CAM_ROT").size(), 1u) << "the compass's only";
  // The first sprite is the compass arrow. It turns by the negated yaw, so -170 shows that the new
  // yaw of 170 was read.
  EXPECT_EQ(Describe(*Named(LastFrameCalls(), "DRAW_SPRITE").front()), Arrow(-170.0f));
}

// Unlike the direction, which is kept while no camera exists, the angles start from zero for each
// reading, so a query that writes nothing still replaces the old line.
TEST_F(AimReticleTest, UnwrittenRotationOfAnExistingCameraCountsAsZero) {
  world.pitch = 10.0f;
  world.yaw = 30.0f;
  SwitchOverlayOn();
  RunAimingFrame();
  // Angles 0 give a heading of 90 degrees: along +y, not last frame's line.
  world.rotationWritten = false;
  world.characters = {{targetPed, {0.0f, 20.0f, 0.0f}}};
  EXPECT_TRUE(RunAimingFrame().found);
}

TEST_F(AimReticleTest, UnwrittenCameraPositionMarchesFromTheOrigin) {
  world.camPos = Vec{5.0f, 6.0f, 7.0f};
  SwitchOverlayOn();
  RunAimingFrame();
  world.camExists = false;
  // An empty position makes the native write nothing to its out arguments.
  world.camPos.reset();
  RunAimingFrame();
  // Along +x from (0, 0, 0), not from last frame's (5, 6, 7).
  EXPECT_EQ(Describe(*LastFrameBoxes().front()),
            Call("IS_AREA_OCCUPIED",
                 {Float(3.8f), Float(-0.2f), Float(-0.2f), Float(4.2f), Float(0.2f), Float(0.2f),
                  Bool(false), Bool(false), Bool(true), Bool(false), Bool(false)}));
}

TEST_F(AimReticleTest, UnwrittenClosestCharacterLeavesTheHeldCandidate) {
  world.characters = {{targetPed, {20.0f, 0.0f, 0.0f}}};
  // The native still gets called but leaves its out argument alone, which exposes the value the
  // plug-in already held.
  world.closestWrites = false;
  SwitchOverlayOn();
  EXPECT_FALSE(RunAimingFrame().found);
  Calls asked = Named(LastFrameCalls(), "IS_PLAYER_FREE_AIMING_AT_CHAR");
  // An empty list would let the loop below pass without checking anything.
  ASSERT_FALSE(asked.empty());
  for (const sim::NativeEvent* call : asked) {
    EXPECT_EQ(call->slots[1].word, 0u) << "nothing written yet";
  }
  // Written once while the player aims elsewhere, then unwritten while he aims at it.
  world.closestWrites = true;
  world.aimedAt = bystanderPed;
  // Not a find, but the closest character written in this frame stays stored as the candidate for
  // the next one.
  EXPECT_FALSE(RunAimingFrame().found);
  world.closestWrites = false;
  world.aimedAt = targetPed;
  EXPECT_TRUE(RunAimingFrame().found);
  // The very first question of this frame already names the target, so the handle must come from
  // the frame before.
  EXPECT_EQ(Named(LastFrameCalls(), "IS_PLAYER_FREE_AIMING_AT_CHAR").at(0)->slots[1].word,
            targetPed);
}

// y is the vertical position the sprite should get, and shade the value expected for its colours:
// 50 on a find and -1 otherwise.
struct CarCase {
  const char* name;
  bool inCar;
  bool target;
  float y;
  std::int32_t shade;
};

void PrintTo(const CarCase& tested, std::ostream* out) {
  *out << tested.name;
}

class ReticleSpriteCase : public AimReticleTest, public ::testing::WithParamInterface<CarCase> {};

TEST_P(ReticleSpriteCase, SitsLowerInACarAndDarkensOnAFind) {
  world.inCar = GetParam().inCar;
  if (GetParam().target) {
    world.characters = {{targetPed, {20.0f, 0.0f, 0.0f}}};
  }
  SwitchOverlayOn();
  RunAimingFrame();
  std::vector<std::string> calls = ReticleCalls();
  // Guards the index below: with fewer than two calls, size() - 2 would wrap round to a huge
  // value.
  ASSERT_GE(calls.size(), 2u);
  // The car question comes directly before the sprite, since its answer decides the sprite's
  // height.
  EXPECT_EQ(calls[calls.size() - 2], Call("IS_CHAR_IN_ANY_CAR", {Handle(playerPed)}));
  EXPECT_EQ(calls.back(),
            ReticleSprite(LatestTexture("RADAR_LEVEL"), GetParam().y, GetParam().shade));
}

// 0.5f + -0.041f is about 0.459. It stays a float sum because the sprite's words are compared bit
// for bit and a rounded literal could differ in the last bit.
INSTANTIATE_TEST_SUITE_P(Reticle, ReticleSpriteCase,
                         ::testing::Values(CarCase{"OnFoot", false, false, 0.5f, -1},
                                           CarCase{"OnFootFound", false, true, 0.5f, 50},
                                           CarCase{"InCar", true, false, 0.5f + -0.041f, -1},
                                           CarCase{"InCarFound", true, true, 0.5f + -0.041f, 50}),
                         CaseName());

// Describes how the ability reaches the aiming frame: armed earlier or not, how many frames it has
// already run, and whether TAB is pressed together with the mouse button.
struct AbilityCase {
  const char* name;
  bool armedBefore;         // TAB pressed on a frame before the aiming one
  int runningFramesBefore;  // then frames with nothing held
  bool tabOnAimingFrame;
  std::vector<std::string> abilityCalls;  // the ability's calls in the aiming frame
  bool sendsSlowMotion;
};

void PrintTo(const AbilityCase& tested, std::ostream* out) {
  *out << tested.name;
}

class FindWithAbility : public AimReticleTest, public ::testing::WithParamInterface<AbilityCase> {};

TEST_P(FindWithAbility, SendsSlowMotionAfterTheAbilityOnlyWhileItRuns) {
  const AbilityCase& tested = GetParam();
  world.characters = {{targetPed, {20.0f, 0.0f, 0.0f}}};
  SwitchOverlayOn();
  if (tested.armedBefore) {
    RunFrame({tabKey});
  }
  RunFrames(tested.runningFramesBefore);
  if (tested.tabOnAimingFrame) {
    RunFrame({tabKey, rightMouseButtonKey});
  } else {
    RunFrame({rightMouseButtonKey});
  }
  // The ability's calls come first and the reticle's follow, so the model's calls are appended and
  // the order is part of the check.
  std::vector<std::string> expected = tested.abilityCalls;
  // Asks the model directly, because RunAimingFrame assumes an idle ability and would not accept
  // the ability's calls.
  ReticleModel::Run run = model.Expect(world, tested.sendsSlowMotion, LatestTexture("RADAR_LEVEL"));
  // Without a find there would be no slow motion to send, and the case would say nothing about the
  // ability.
  ASSERT_TRUE(run.found);
  Append(expected, run.calls);
  EXPECT_EQ(ReticleCalls(), expected);
}

// From a full meter, each running frame refills 0.1 (not at 100) and drains 0.7.
const float firstDrain = 100.0f - 0.7f;
// About 98.7, for a time scale near 0.5 - 98.7 / 300 = 0.171. Refill comes before drain, and the
// float steps are kept in that order so that the rounding matches.
const float secondDrain = (firstDrain + 0.1f) - 0.7f;

// Running aims on the first draining frame, so the scale is about 0.5 - 99.3 / 300 = 0.169. When
// TAB starts the ability in the aiming frame, the ability itself sends nothing yet, but the
// reticle already sees it running. When TAB stops it, the ability drains once more and ends before
// the reticle looks, so the find sends no slow motion.
INSTANTIATE_TEST_SUITE_P(
    Reticle, FindWithAbility,
    ::testing::Values(AbilityCase{"Idle", false, 0, false, {}, false},
                      AbilityCase{"Running", true, 0, false, Running(0.5f - firstDrain / 300.0f),
                                  true},
                      AbilityCase{"TabStartsItInTheSameFrame", false, 0, true, {}, true},
                      AbilityCase{"TabStopsItInTheSameFrame", true, 1, true,
                                  [] {
                                    std::vector<std::string> calls =
                                        Running(0.5f - secondDrain / 300.0f);
                                    Append(calls, Ended());
                                    return calls;
                                  }(),
                                  false}),
    CaseName());

}  // namespace
}  // namespace halvenor_test
