// F4: the overlay switch, the armour grant and the texture loads of every press.
#include <algorithm>

#include "tests/overlay/OverlayTest.h"

namespace halvenor_test {
namespace {

using HudToggleTest = OverlayTest;

// Takes the HUD-hiding call as the sign of a drawn overlay; it is the last of the calls that
// StatusBars lists.
bool OverlayDrawn(const Calls& frame) {
  return !Named(frame, "HIDE_HUD_AND_RADAR_THIS_FRAME").empty();
}

// Counts reads, not presses: a key that was up when it was read counts too. Frames are numbered
// from 0, so the frame just finished is host.Frame() - 1.
int KeyReads(const sim::Host& host, std::uint64_t frame, int code) {
  return static_cast<int>(std::count_if(host.events.begin(), host.events.end(), [&](auto& event) {
    const auto* key = std::get_if<sim::KeyEvent>(&event);
    return key != nullptr && key->frame == frame && key->code == code;
  }));
}

TEST_F(HudToggleTest, PressGrantsArmourThenLoadsTexturesInTableOrder) {
  SwitchOverlayOn();
  Calls frame = LastFrameCalls();
  // Ten is the three lookup calls, the armour grant and three pairs of loads. Stopping here on a
  // shorter frame keeps begin() + 10 below within the list.
  ASSERT_GE(frame.size(), 10u);
  // Each GET_TEXTURE must carry the handle returned by the LOAD_TXD just before it. The fixture
  // numbers those from 0xd101.
  std::vector<std::string> expected = PlayerLookup();
  Append(
      expected,
      {Call("ADD_ARMOUR_TO_CHAR", {Handle(playerPed), Int(100)}), Call("LOAD_TXD", {Text("blips")}),
       Call("GET_TEXTURE", {Handle(0xd101), Text("RADAR_LEVEL")}),
       Call("LOAD_TXD", {Text("buttons_360")}),
       Call("GET_TEXTURE", {Handle(0xd102), Text("UP_ARROW")}), Call("LOAD_TXD", {Text("HUD")}),
       Call("GET_TEXTURE", {Handle(0xd103), Text("FAVORITE_STAR")})});
  std::vector<std::string> described = Describe(frame);
  // Only the opening calls are compared, since the same frame goes on to draw the overlay.
  EXPECT_EQ(std::vector<std::string>(described.begin(), described.begin() + 10), expected);
  EXPECT_TRUE(OverlayDrawn(frame));
}

// The three lists run in parallel and must have equal lengths: the test loops over f4Down and
// indexes the other two without a bounds check.
struct KeyPattern {
  const char* name;
  std::vector<bool> f4Down;     // per frame
  std::vector<bool> overlayOn;  // per frame, after that frame's F4 handling
  std::vector<bool> pressSeen;  // per frame: armour and textures reloaded
};

void PrintTo(const KeyPattern& pattern, std::ostream* out) {
  *out << pattern.name;
}

class HudTogglePattern : public OverlayTest, public ::testing::WithParamInterface<KeyPattern> {};

TEST_P(HudTogglePattern, TogglesOncePerPressAndReloadsOnEveryPress) {
  const KeyPattern& pattern = GetParam();
  for (std::size_t f = 0; f < pattern.f4Down.size(); ++f) {
    if (pattern.f4Down[f]) {
      RunFrame({f4Key});
    } else {
      RunFrame();
    }
    Calls frame = LastFrameCalls();
    SCOPED_TRACE("frame " + std::to_string(f));
    EXPECT_EQ(OverlayDrawn(frame), pattern.overlayOn[f]);
    // One press means one grant and three dictionary and texture loads; a held or released key
    // means none of them.
    std::size_t grants = pattern.pressSeen[f] ? 1 : 0;
    EXPECT_EQ(Named(frame, "ADD_ARMOUR_TO_CHAR").size(), grants);
    EXPECT_EQ(Named(frame, "LOAD_TXD").size(), 3 * grants);
    EXPECT_EQ(Named(frame, "GET_TEXTURE").size(), 3 * grants);
    // F4 is read exactly once in every frame, whether the overlay is on or off.
    EXPECT_EQ(KeyReads(host, host.Frame() - 1, f4Key), 1);
  }
}

// In HeldAcrossPresses the key goes down at frames 0, 3 and 6. The overlay is therefore on for
// frames 0 to 2, off for 3 to 5 and on again at 6, and the held frames 1 and 4 change nothing.
INSTANTIATE_TEST_SUITE_P(
    F4, HudTogglePattern,
    ::testing::Values(KeyPattern{"Untouched", {false, false}, {false, false}, {false, false}},
                      KeyPattern{"HeldTogglesOnce",
                                 {true, true, true, true},
                                 {true, true, true, true},
                                 {true, false, false, false}},
                      KeyPattern{"PressReleasePress",
                                 {true, false, true, false},
                                 {true, true, false, false},
                                 {true, false, true, false}},
                      KeyPattern{"HeldAcrossPresses",
                                 {true, true, false, true, true, false, true},
                                 {true, true, true, false, false, false, true},
                                 {true, false, false, true, false, false, true}},
                      KeyPattern{"PressOnEveryOtherFrame",
                                 {true, false, true, false, true},
                                 {true, true, false, false, true},
                                 {true, false, true, false, true}}),
    CaseName());

TEST_F(HudToggleTest, OffPressStillGrantsArmourAndReloadsButDrawsNothing) {
  SwitchOverlayOn();
  // This frame releases F4. Without it the next one would count as the same press still held.
  RunFrame();
  RunFrame({f4Key});
  std::vector<std::string> expected = PlayerLookup();
  Append(
      expected,
      {Call("ADD_ARMOUR_TO_CHAR", {Handle(playerPed), Int(100)}), Call("LOAD_TXD", {Text("blips")}),
       Call("GET_TEXTURE", {Handle(0xd104), Text("RADAR_LEVEL")}),
       Call("LOAD_TXD", {Text("buttons_360")}),
       Call("GET_TEXTURE", {Handle(0xd105), Text("UP_ARROW")}), Call("LOAD_TXD", {Text("HUD")}),
       Call("GET_TEXTURE", {Handle(0xd106), Text("FAVORITE_STAR")})});
  // The whole frame is compared, so a single draw call after the loads would fail. The handles
  // continue at 0xd104 because the first press used up three.
  EXPECT_EQ(Describe(LastFrameCalls()), expected);
  RunFrame();
  EXPECT_EQ(Describe(LastFrameCalls()), PlayerLookup());
}

TEST_F(HudToggleTest, SpritesUseTheTexturesOfTheLatestPress) {
  // Only level 0 is answered yes, which gives exactly one star among the sprites.
  host.Handle("IS_WANTED_LEVEL_GREATER",
              [](sim::NativeCall& call) { call.ReturnBool(call.Int(1) == 0); });
  host.Handle("GET_GAME_CAM", [](sim::NativeCall& call) { call.Write(0, 0xca); });
  host.Handle("DOES_CAM_EXIST", [](sim::NativeCall& call) { call.ReturnBool(true); });
  // Presses on the first, third and fifth frames leave the overlay on. The right mouse button goes
  // down only in the last, to bring in the reticle sprite.
  SwitchOverlayOn();
  RunFrame();
  RunFrame({f4Key});
  RunFrame();
  RunFrame({f4Key, rightMouseButtonKey});
  // Three presses: the third loaded handles 0x7e07 to 0x7e09.
  std::uint32_t reticle = LatestTexture("RADAR_LEVEL");
  std::uint32_t arrow = LatestTexture("UP_ARROW");
  std::uint32_t star = LatestTexture("FAVORITE_STAR");
  // The literal values also check LatestTexture itself, which returns 0 when it finds no load.
  // Sprites still using the first press's textures would carry 0x7e01 to 0x7e03.
  EXPECT_EQ(reticle, 0x7e07u);
  EXPECT_EQ(arrow, 0x7e08u);
  EXPECT_EQ(star, 0x7e09u);
  Calls sprites = Named(LastFrameCalls(), "DRAW_SPRITE");
  ASSERT_EQ(sprites.size(), 3u);
  // Slot 0 of DRAW_SPRITE is the texture handle, and the sprites come in drawing order: arrow,
  // star, reticle.
  EXPECT_EQ(sprites[0]->slots[0].word, arrow);
  EXPECT_EQ(sprites[1]->slots[0].word, star);
  EXPECT_EQ(sprites[2]->slots[0].word, reticle);
}

TEST_F(HudToggleTest, OverlayKeysAreNotReadWhileTheOverlayIsOff) {
  RunFrame({tabKey, rightMouseButtonKey});
  EXPECT_EQ(Describe(LastFrameCalls()), PlayerLookup());
  EXPECT_EQ(KeyReads(host, 0, tabKey), 0);
  EXPECT_EQ(KeyReads(host, 0, rightMouseButtonKey), 0);
  SwitchOverlayOn();
  // Frame 1 is the one with the F4 press, so both keys are already read in the frame that switches
  // the overlay on.
  EXPECT_EQ(KeyReads(host, 1, tabKey), 1);
  EXPECT_EQ(KeyReads(host, 1, rightMouseButtonKey), 1);
}

}  // namespace
}  // namespace halvenor_test
