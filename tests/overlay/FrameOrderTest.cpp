// A run with F4 pressed, compared whole frame by frame: the player lookup, the
// toggle, the status bars, the arrow, the stars, the ability and the reticle,
// with each key read at its routine's place.
#include "tests/overlay/OverlayTest.h"
#include "tests/overlay/ReticleWorld.h"

namespace halvenor_test {
namespace {

std::vector<std::string> KeyRead(int code) {
  return {"GetKeyState(" + Handle(code).shown + ")"};
}

class FrameOrderTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    SetCharacter(150, 40);
    world.yaw = 30.0f;
    world.camPos = Vec{2.0f, -3.0f, 1.5f};
    Vec line = AimDirection(world.pitch, world.yaw);
    world.characters = {
        {targetPed, {2.0f + 12.0f * line.x, -3.0f + 12.0f * line.y, 1.5f + 12.0f * line.z}}};
    HandleReticleNatives(host, world);
    host.Handle("IS_WANTED_LEVEL_GREATER", [](sim::NativeCall& call) {
      call.ReturnBool(call.Word(0) == playerIndex && call.Int(1) < 2);
    });
  }
  void ExpectLastFrame(const std::vector<std::vector<std::string>>& parts) const {
    std::vector<std::string> expected = PlayerLookup();
    for (const std::vector<std::string>& part : parts) {
      Append(expected, part);
    }
    EXPECT_EQ(LastFrameEvents(), expected) << "frame " << host.Frame() - 1;
  }
  // The last frame's native calls and key reads, in the order they happened.
  std::vector<std::string> LastFrameEvents() const {
    std::vector<std::string> texts;
    for (const sim::Event& event : host.events) {
      const auto* call = std::get_if<sim::NativeEvent>(&event);
      const auto* key = std::get_if<sim::KeyEvent>(&event);
      if (call != nullptr && call->frame == host.Frame() - 1) {
        texts.push_back(Describe(*call));
      }
      if (key != nullptr && key->frame == host.Frame() - 1) {
        Append(texts, KeyRead(key->code));
      }
    }
    return texts;
  }
  // The armour grant and the texture loads, with the dictionaries the host hands out in turn.
  std::vector<std::string> Toggle() {
    std::vector<std::string> calls = {Call("ADD_ARMOUR_TO_CHAR", {Handle(playerPed), Int(100)})};
    const char* loads[][2] = {
        {"blips", "RADAR_LEVEL"}, {"buttons_360", "UP_ARROW"}, {"HUD", "FAVORITE_STAR"}};
    for (auto [dictionary, texture] : loads) {
      calls.push_back(Call("LOAD_TXD", {Text(dictionary)}));
      calls.push_back(Call("GET_TEXTURE", {Handle(0xd100 + ++dictionariesLoaded), Text(texture)}));
    }
    return calls;
  }
  // The arrow and two stars, as wanted level 2 draws them.
  std::vector<std::string> CompassAndStars() const {
    return {Call("GET_GAME_CAM", {Out()}),
            Call("GET_CAM_ROT", {Handle(gameCam), Out(), Out(), Out()}),
            Arrow(-30.0f),
            WantedQuestion(0),
            Star(0.925f),
            WantedQuestion(1),
            Star(0.94f),
            WantedQuestion(2)};
  }
  std::vector<std::string> Reticle(bool abilityRunning) {
    ReticleModel::Run run = model.Expect(world, abilityRunning, LatestTexture("RADAR_LEVEL"));
    EXPECT_TRUE(run.found);
    return run.calls;
  }

  World world;
  ReticleModel model;
  std::uint32_t dictionariesLoaded = 0;
};

TEST_F(FrameOrderTest, EachFrameRunsTheFeaturesInOrder) {
  const float shownHealth = 150.0f - 100.0f;
  const float armour = 40.0f;
  const auto f4 = KeyRead(f4Key);
  const auto tab = KeyRead(tabKey);
  const auto aim = KeyRead(rightMouseButtonKey);
  const auto f3 = KeyRead(f3Key);
  // F4 on: TAB and the right mouse button are read from this frame on.
  RunFrame({f4Key});
  ExpectLastFrame(
      {f4, Toggle(), StatusBars(shownHealth, armour, 100.0f), CompassAndStars(), tab, aim, f3});
  // TAB arms the ability: the find already sends slow motion.
  RunFrame({tabKey, rightMouseButtonKey});
  ExpectLastFrame({f4, StatusBars(shownHealth, armour, 100.0f), CompassAndStars(), tab, aim,
                   Reticle(true), f3});
  // The first running frame: the ability drains, the reticle's 0.1 comes after it.
  RunFrame({rightMouseButtonKey});
  ExpectLastFrame({f4, StatusBars(shownHealth, armour, 100.0f), CompassAndStars(),
                   Running(0.5f - (100.0f - 0.7f) / 300.0f), tab, aim, Reticle(true), f3});
  // The meter shown is refilled, and drained only after the bars are drawn.
  RunFrame({rightMouseButtonKey});
  float meter = (100.0f - 0.7f) + 0.1f;
  ExpectLastFrame({f4, StatusBars(shownHealth, armour, meter), CompassAndStars(),
                   Running(0.5f - (meter - 0.7f) / 300.0f), tab, aim, Reticle(true), f3});
  // F4 off: the press still grants armour and reloads; no other overlay key is read.
  RunFrame({f4Key, tabKey, rightMouseButtonKey});
  ExpectLastFrame({f4, Toggle(), f3});
  RunFrame({tabKey, rightMouseButtonKey});
  ExpectLastFrame({f4, f3});
}

}  // namespace
}  // namespace halvenor_test
