/*
 * Turns recorded native calls and expected ones into the same text, so that tests can compare
 * whole frames as lists of strings. Describe formats each recorded slot by its declared kind,
 * while the Arg builders and Call produce the expected side; the two must format a value
 * identically or matching calls will differ. On top of them stand the expected call sequences for
 * the player lookup, the status bars, the ability and the sprites. The fixture supplies the host's
 * answers and hands out a new handle for each texture load. Arrow and Star look up the latest of
 * those handles in the recorded calls, so they must be built after the frame that loaded the
 * textures.
 */
#include "tests/overlay/OverlayTest.h"

#include <algorithm>
#include <cstdio>

namespace halvenor_test {

namespace {

std::string Hex(std::uint32_t word) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", word);
  return text;
}

// Nine significant digits identify any finite float, and the bits make the match exact, telling
// minus zero from zero. 1.0f becomes 1[3f800000].
std::string FloatText(std::uint32_t bits) {
  char text[48];
  std::snprintf(text, sizeof text, "%.9g[%08x]", static_cast<double>(std::bit_cast<float>(bits)),
                bits);
  return text;
}

// The declared kind decides how the raw word is read: 0xffffffff shows as -1 for an Int but as
// 0xffffffff for a Handle.
std::string SlotText(sim::ArgKind kind, const sim::SlotRecord& slot) {
  switch (kind) {
    case sim::ArgKind::Int:
    // A Bool is shown as its raw number, so a word of 2 reads "2" and does not match Bool(true),
    // which is "1".
    case sim::ArgKind::Bool:
      return std::to_string(static_cast<std::int32_t>(slot.word));
    case sim::ArgKind::Float:
      return FloatText(slot.word);
    case sim::ArgKind::Text:
      return '"' + slot.text + '"';
    // Out arguments show only that they are there. Their addresses are not compared.
    case sim::ArgKind::OutInt:
    case sim::ArgKind::OutFloat:
    case sim::ArgKind::OutHandle:
      return "out";
    case sim::ArgKind::Uint:
    case sim::ArgKind::Handle:
      break;
  }
  return Hex(slot.word);
}

}  // namespace

// Each builder mirrors one branch of SlotText. Int(5) is "5" and Handle(5) is "0x5", so an
// expectation built with the wrong kind fails even when the number is right.
Arg Int(std::int32_t value) {
  return {std::to_string(value)};
}
Arg Handle(std::uint32_t value) {
  return {Hex(value)};
}
Arg Float(float value) {
  return {FloatText(std::bit_cast<std::uint32_t>(value))};
}
Arg Bool(bool value) {
  return {value ? "1" : "0"};
}
Arg Text(std::string_view text) {
  return {'"' + std::string(text) + '"'};
}
Arg Out() {
  return {"out"};
}

// Joins the parts as in GET_TEXTURE(0xd101, "RADAR_LEVEL"). A call without arguments keeps its
// empty brackets.
std::string Call(std::string_view name, const std::vector<Arg>& args) {
  std::string text(name);
  text += '(';
  for (std::size_t i = 0; i < args.size(); ++i) {
    text += (i == 0 ? "" : ", ") + args[i].shown;
  }
  return text + ')';
}

std::string Describe(const sim::NativeEvent& call) {
  // Without a table entry there are no argument kinds to format by, so only the hash is shown.
  if (call.info == nullptr) {
    return "unknown native " + Hex(call.hash);
  }
  std::vector<Arg> args;
  // Loops over the slots passed, not those declared: a surplus argument appears in hex and a
  // missing one shortens the text, so both break the comparison.
  for (std::size_t slot = 0; slot < call.slots.size(); ++slot) {
    sim::ArgKind kind =
        slot < call.info->args.size() ? call.info->args[slot] : sim::ArgKind::Handle;
    args.push_back({SlotText(kind, call.slots[slot])});
  }
  std::string text = Call(call.info->name, args);
  // The appended error keeps a failed call from matching an expectation with the same arguments.
  return call.error.empty() ? text : text + " error: " + call.error;
}

std::vector<std::string> Describe(const Calls& calls) {
  std::vector<std::string> texts;
  for (const sim::NativeEvent* call : calls) {
    texts.push_back(Describe(*call));
  }
  return texts;
}

std::vector<std::string> PlayerLookup() {
  return {Call("GET_PLAYER_ID"), Call("CONVERT_INT_TO_PLAYERINDEX", {Int(playerId)}),
          Call("GET_PLAYER_CHAR", {Handle(playerIndex), Out()})};
}

void Append(std::vector<std::string>& calls, const std::vector<std::string>& more) {
  calls.insert(calls.end(), more.begin(), more.end());
}

namespace {

// Centre offsets and widths of the background bars, as single-precision
// quotients of 100 by the doubled and the plain scale.
constexpr float healthBackgroundOffset = 0.041666668f;
// 100 / 1200, the width StatusBars gives the health bar at a shown health of 100, so a full bar
// covers its background.
constexpr float healthBackgroundWidth = 0.083333336f;
// 100 / 4920, shared by the armour and meter bars, which use the same scale.
constexpr float narrowBackgroundOffset = 0.020325202f;
constexpr float narrowBackgroundWidth = 0.040650405f;

std::string Rect(float x, float width, std::int32_t red, std::int32_t green, std::int32_t blue,
                 std::int32_t alpha) {
  return Call("DRAW_RECT", {Float(x), Float(0.945f), Float(width), Float(0.01f), Int(red),
                            Int(green), Int(blue), Int(alpha)});
}

}  // namespace

// shownHealth is the character's health less 100. Each x is a bar's centre, moved by half its
// width so that the left edge stays put: 50 gives a width of 0.0416667 around 0.0418333, starting
// at 0.021. Floats are compared bit for bit, so regrouping this arithmetic can break a match.
std::vector<std::string> StatusBars(float shownHealth, float armour, float meter) {
  return {
      Call("GET_CHAR_HEALTH", {Handle(playerPed), Out()}),
      Call("GET_CHAR_ARMOUR", {Handle(playerPed), Out()}),
      Call("DRAW_RECT", {Float(0.1064f), Float(0.851f), Float(0.18f), Float(0.21f), Int(0), Int(0),
                         Int(0), Int(150)}),
      Call("DRAW_RECT", {Float(0.1064f), Float(0.843f), Float(0.17f), Float(0.1796f), Int(200),
                         Int(200), Int(200), Int(150)}),
      Rect(0.021f + healthBackgroundOffset, healthBackgroundWidth, 95, 140, 105, 70),
      Rect(0.107f + narrowBackgroundOffset, narrowBackgroundWidth, 62, 160, 206, 70),
      Rect(0.1503f + narrowBackgroundOffset, narrowBackgroundWidth, 229, 211, 78, 70),
      Rect(0.021f + shownHealth / 2400.0f, shownHealth / 1200.0f, 95, 140, 105, 220),
      Rect(0.107f + armour / 4920.0f, armour / 2460.0f, 62, 160, 206, 220),
      Rect(0.1503f + meter / 4920.0f, meter / 2460.0f, 229, 211, 78, 220),
      Call("HIDE_HUD_AND_RADAR_THIS_FRAME"),
  };
}

// The caller works out the scale from the meter after the frame's drain: 100 drops to 99.3, and
// 0.5 - 99.3 / 300 is about 0.169.
std::vector<std::string> Running(float timeScale) {
  return {Call("SET_TIME_SCALE", {Float(timeScale)}),
          Call("SET_TIMECYCLE_MODIFIER", {Text("cabaret")}),
          Call("SET_CHAR_FIRE_DAMAGE_MULTIPLIER", {Handle(playerPed), Float(50000.0f)})};
}

// Undoes what Running sets, in the same order, with 1.0 for both the time scale and the damage
// multiplier.
std::vector<std::string> Ended() {
  return {Call("SET_TIME_SCALE", {Float(1.0f)}), Call("CLEAR_TIMECYCLE_MODIFIER"),
          Call("SET_CHAR_FIRE_DAMAGE_MULTIPLIER", {Handle(playerPed), Float(1.0f)})};
}

std::string WantedQuestion(std::int32_t level) {
  return Call("IS_WANTED_LEVEL_GREATER", {Handle(playerIndex), Int(level)});
}

void OverlayTest::SetUp() {
  PluginTest::SetUp();
  host.Handle("GET_PLAYER_ID", [](sim::NativeCall& call) { call.ReturnInt(playerId); });
  // A wrong id yields index 0, for which the next answer writes a null character, so a mistake in
  // the lookup carries through to the later calls.
  host.Handle("CONVERT_INT_TO_PLAYERINDEX", [](sim::NativeCall& call) {
    call.Return(call.Int(0) == playerId ? playerIndex : 0);
  });
  host.Handle("GET_PLAYER_CHAR", [](sim::NativeCall& call) {
    call.Write(1, call.Word(0) == playerIndex ? playerPed : 0);
  });
  // Fresh handles on every call, so that a test can tell one load from the next.
  host.Handle("LOAD_TXD",
              [this](sim::NativeCall& call) { call.Return(0xd100 + ++dictionariesLoaded_); });
  // Counts up across presses, three per press: the first loads 0x7e01 to 0x7e03, the second 0x7e04
  // to 0x7e06.
  host.Handle("GET_TEXTURE",
              [this](sim::NativeCall& call) { call.Return(0x7e00 + ++texturesFetched_); });
}

// Any character but the player's gets no answer, and its out slot stays as the caller left it.
void OverlayTest::SetCharacter(std::int32_t health, std::int32_t armour) {
  host.Handle("GET_CHAR_HEALTH", [health](sim::NativeCall& call) {
    if (call.Word(0) == playerPed) {
      call.WriteInt(1, health);
    }
  });
  host.Handle("GET_CHAR_ARMOUR", [armour](sim::NativeCall& call) {
    if (call.Word(0) == playerPed) {
      call.WriteInt(1, armour);
    }
  });
}

// Searches the calls of the whole run and lets later matches overwrite earlier ones. The result is
// 0 if the texture was never fetched.
std::uint32_t OverlayTest::LatestTexture(std::string_view texture) const {
  std::uint32_t latest = 0;
  for (const sim::NativeEvent* call : Named(AllCalls(), "GET_TEXTURE")) {
    if (call->slots.at(1).text == texture) {
      latest = call->result.value();
    }
  }
  return latest;
}

// Centred on the same point as the first panel rectangle in StatusBars.
std::string OverlayTest::Arrow(float rotation) const {
  return Call("DRAW_SPRITE",
              {Handle(LatestTexture("UP_ARROW")), Float(0.1064f), Float(0.851f), Float(0.03f),
               Float(0.03f), Float(rotation), Int(-1), Int(-1), Int(-1), Int(230)});
}

std::string OverlayTest::Star(float x) const {
  return Call("DRAW_SPRITE",
              {Handle(LatestTexture("FAVORITE_STAR")), Float(x), Float(0.03f), Float(0.017f),
               Float(0.024f), Float(0.0f), Int(-1), Int(-1), Int(-1), Int(200)});
}

// Starts after the first call of that name, leaving the call itself out. The result is empty if
// the frame never made it.
Calls OverlayTest::LastFrameCallsAfter(std::string_view name) const {
  Calls calls = LastFrameCalls();
  auto first = std::find_if(calls.begin(), calls.end(), [name](const sim::NativeEvent* call) {
    return call->info != nullptr && call->info->name == name;
  });
  // Stepping past end() would be undefined, so a name that was not found must not reach first + 1.
  return Calls(first == calls.end() ? calls.end() : first + 1, calls.end());
}

}  // namespace halvenor_test
