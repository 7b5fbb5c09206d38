/*
 * Answers the game natives used by the camera sequence from a small in-memory world, and turns
 * what the host recorded into text and values that tests can compare. The handlers read and write
 * `world` at call time, so a test changes the next answer by changing a field between frames.
 * Running a pass appends to `host.events`; the query helpers then pick out one frame's events, and
 * the free functions describe or classify those calls. Expected and recorded calls are formatted
 * by the same number helpers, so comparing strings compares exact values.
 */
#include "tests/switchcam/SwitchTest.h"

#include <algorithm>
#include <cstdio>

namespace halvenor_test {

// Comparing bits tells 0.0 from -0.0 and lets a NaN equal an identical NaN, unlike float ==.
bool Position::operator==(const Position& other) const {
  return Bits(x) == Bits(other.x) && Bits(y) == Bits(other.y) && Bits(z) == Bits(other.z);
}

void PrintTo(const Position& position, std::ostream* out) {
  *out << "(" << position.x << ", " << position.y << ", " << position.z << ")";
}

// From 80 to 100 in 20 steps gives 80 + 20 / 20 = 81. Reordering the arithmetic could round
// differently and break exact comparisons.
float Eased(float from, float to, float steps) {
  return from + (to - from) / steps;
}

Position Eased(Position from, Position to, float steps) {
  return {Eased(from.x, to.x, steps), Eased(from.y, to.y, steps), Eased(from.z, to.z, steps)};
}

// A derived fixture may set `world` fields after this call, since the handlers look them up only
// when a native runs.
void SwitchTest::SetUp() {
  PluginTest::SetUp();
  InstallWorld();
}

// The numbers passed to Write, Float and Word are argument slots counted from 0. A test can
// install its own handler for a native afterwards, for instance one that writes nothing.
void SwitchTest::InstallWorld() {
  host.Handle("GET_PLAYER_CHAR", [](sim::NativeCall& c) { c.Write(1, playerPed); });
  host.Handle("GET_CHAR_COORDINATES", [this](sim::NativeCall& c) {
    c.WriteFloat(1, world.ped.x);
    c.WriteFloat(2, world.ped.y);
    c.WriteFloat(3, world.ped.z);
  });
  host.Handle("SET_CHAR_COORDINATES", [this](sim::NativeCall& c) {
    world.ped = {c.Float(1), c.Float(2), c.Float(3)};
  });
  host.Handle("GET_GAME_CAM", [](sim::NativeCall& c) { c.Write(0, gameCam); });
  // Any other handle gets no answer, so the caller's variables keep what they held.
  host.Handle("GET_CAM_POS", [this](sim::NativeCall& c) {
    if (c.Word(0) == gameCam) {
      c.WriteFloat(1, world.gameCamPos.x);
      c.WriteFloat(2, world.gameCamPos.y);
      c.WriteFloat(3, world.gameCamPos.z);
    }
  });
  host.Handle("GET_CAM_ROT", [this](sim::NativeCall& c) {
    if (c.Word(0) == gameCam) {
      c.WriteFloat(1, world.gameCamRot.x);
      c.WriteFloat(2, world.gameCamRot.y);
      c.WriteFloat(3, world.gameCamRot.z);
    }
  });
  // The handle is recorded as live before the increment: the first camera is 0x700, the next
  // 0x701.
  host.Handle("CREATE_CAM", [this](sim::NativeCall& c) {
    world.liveScriptedCams.insert(world.nextScriptedCam);
    c.Write(1, world.nextScriptedCam++);
  });
  host.Handle("DESTROY_CAM",
              [this](sim::NativeCall& c) { world.liveScriptedCams.erase(c.Word(0)); });
  host.Handle("ACTIVATE_SCRIPTED_CAMS",
              [this](sim::NativeCall& c) { world.scriptedCamsActive = c.Bool(0); });
  host.Handle("SET_TIME_SCALE", [this](sim::NativeCall& c) { world.timeScale = c.Float(0); });
  host.Handle("SET_TIMECYCLE_MODIFIER", [this](sim::NativeCall& c) { world.filter = c.Text(0); });
  host.Handle("CLEAR_TIMECYCLE_MODIFIER", [this](sim::NativeCall&) { world.filter.reset(); });
  // The range in slots 0 and 1 is not applied. One start takes two draws, so the default queue
  // serves one start and later draws give 0 unless a test supplies more.
  host.Handle("GENERATE_RANDOM_FLOAT_IN_RANGE", [this](sim::NativeCall& c) {
    float draw = world.randomDraws.empty() ? 0.0f : world.randomDraws.front();
    if (!world.randomDraws.empty()) {
      world.randomDraws.pop_front();
    }
    c.WriteFloat(2, draw);
  });
  host.Handle("GET_GROUND_Z_FOR_3D_COORD",
              [this](sim::NativeCall& c) { c.WriteFloat(3, world.groundZ); });
  // The timers do not advance with frames; they hold the last value set by the plug-in or by the
  // test.
  host.Handle("SETTIMERA", [this](sim::NativeCall& c) { world.timerA = c.Word(0); });
  host.Handle("TIMERA", [this](sim::NativeCall& c) { c.Return(world.timerA); });
  host.Handle("SETTIMERB", [this](sim::NativeCall& c) { world.timerB = c.Word(0); });
  host.Handle("TIMERB", [this](sim::NativeCall& c) { c.Return(world.timerB); });
}

void SwitchTest::StartSequence() {
  RunFrame({f3Key});
  RunFrame();
}

// The value is set before the frame runs, so a SETTIMERA during the pass still replaces it.
void SwitchTest::RunPass(std::uint32_t timerA, std::initializer_list<int> keys) {
  world.timerA = timerA;
  RunFrame(keys);
}

// The end is the pass whose last ACTIVATE_SCRIPTED_CAMS has both arguments 0; a start passes true
// for both and does not match. On return the ending pass is the latest frame. FAIL leaves only
// this function, so the caller continues after a timeout.
void SwitchTest::RunToEnd(std::initializer_list<int> keys) {
  constexpr int maxPasses = 1000;
  for (int pass = 0; pass < maxPasses; ++pass) {
    RunPass(stageEnds, keys);
    Calls activations = Named(LastSwitchCalls(), "ACTIVATE_SCRIPTED_CAMS");
    if (!activations.empty() && Words(*activations.back()) == std::vector<std::uint32_t>{0, 0}) {
      return;
    }
  }
  FAIL() << "the sequence did not end within " << maxPasses << " passes";
}

// Reading F3 discards the calls gathered so far in that frame, such as the player lookup. The
// result holds pointers into `host.events`, not copies.
Calls SwitchTest::SwitchCalls(std::uint64_t frame) const {
  Calls calls;
  for (const sim::Event& event : host.events) {
    if (const auto* key = std::get_if<sim::KeyEvent>(&event)) {
      if (key->frame == frame && key->code == f3Key) {
        calls.clear();
      }
    } else if (const auto* call = std::get_if<sim::NativeEvent>(&event)) {
      if (call->frame == frame) {
        calls.push_back(call);
      }
    }
  }
  return calls;
}

std::vector<std::string> SwitchTest::Trace(std::uint64_t frame) const {
  std::vector<std::string> trace;
  for (const sim::Event& event : host.events) {
    if (const auto* call = std::get_if<sim::NativeEvent>(&event); call && call->frame == frame) {
      trace.emplace_back(call->info != nullptr ? call->info->name : "?");
    } else if (const auto* key = std::get_if<sim::KeyEvent>(&event); key && key->frame == frame) {
      trace.push_back("key " + std::to_string(key->code));
    } else if (const auto* wait = std::get_if<sim::WaitEvent>(&event);
               wait && wait->frame == frame) {
      trace.push_back("wait " + std::to_string(wait->milliseconds));
    }
  }
  return trace;
}

// Nine significant digits identify any finite float: 80 prints as 80, and 0.1f as 0.100000001.
std::string Num(float value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.9g", static_cast<double>(value));
  return text;
}

std::string Hex(std::uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", value);
  return text;
}

namespace {

// A slot holds a raw 32-bit word, and the declared kind decides how it is read.
std::string DescribeArg(sim::ArgKind kind, const sim::SlotRecord& slot) {
  switch (kind) {
    case sim::ArgKind::Int:
      return std::to_string(static_cast<std::int32_t>(slot.word));
    case sim::ArgKind::Uint:
      return std::to_string(slot.word);
    case sim::ArgKind::Float:
      return Num(std::bit_cast<float>(slot.word));
    case sim::ArgKind::Bool:
      // A word other than 0 or 1 stays visible, 2 as "bool 0x2", so it cannot pass for true.
      return slot.word == 1 ? "true" : slot.word == 0 ? "false" : "bool " + Hex(slot.word);
    case sim::ArgKind::Text:
      return "\"" + slot.text + "\"";
    case sim::ArgKind::Handle:
      return Hex(slot.word);
    // Addresses are left out because they would make the expected text depend on memory layout.
    default:
      return "&";
  }
}

}  // namespace

// The loop follows the slots actually passed, not the declared arguments: a surplus one appears in
// hex and a missing one shortens the list. A recorded error is appended, so such a call does not
// match its plain expected text.
std::string Describe(const sim::NativeEvent& call) {
  if (call.info == nullptr) {
    return "unknown " + Hex(call.hash);
  }
  std::string text(call.info->name);
  text += "(";
  for (std::size_t slot = 0; slot < call.slots.size(); ++slot) {
    text += slot == 0 ? "" : ", ";
    text += slot < call.info->args.size() ? DescribeArg(call.info->args[slot], call.slots[slot])
                                          : Hex(call.slots[slot].word);
  }
  return text + ")" + (call.error.empty() ? "" : " error: " + call.error);
}

std::vector<std::string> Describe(const Calls& calls) {
  std::vector<std::string> described;
  for (const sim::NativeEvent* call : calls) {
    described.push_back(Describe(*call));
  }
  return described;
}

std::vector<std::string> LookupCalls() {
  return {"GET_PLAYER_ID()", "CONVERT_INT_TO_PLAYERINDEX(0)", "GET_PLAYER_CHAR(0x0, &)"};
}

// Camera 0x700 at (81, 219, 29.375) gives "SET_CAM_POS(0x700, 81, 219, 29.375)".
std::string SetCamPos(std::uint32_t cam, Position at) {
  return "SET_CAM_POS(" + Hex(cam) + ", " + Num(at.x) + ", " + Num(at.y) + ", " + Num(at.z) + ")";
}

// Slot 0 is the camera handle, so the coordinates begin at slot 1.
Position CamPosition(const sim::NativeEvent& setCamPos) {
  return {FloatArg(setCamPos, 1), FloatArg(setCamPos, 2), FloatArg(setCamPos, 3)};
}

// Call order is kept and the camera handle dropped. The second frame of a start yields two
// positions: the copied game camera, then the first eased step.
std::vector<Position> CamPositions(const Calls& calls) {
  std::vector<Position> positions;
  for (const sim::NativeEvent* call : Named(calls, "SET_CAM_POS")) {
    positions.push_back(CamPosition(*call));
  }
  return positions;
}

// The name is checked before any slot is read as a float, so other natives stop there.
bool IsFullScreenRect(const sim::NativeEvent& call) {
  return call.info != nullptr && call.info->name == "DRAW_RECT" && FloatArg(call, 0) == 0.0f &&
         FloatArg(call, 1) == 0.0f && FloatArg(call, 2) == 2.0f && FloatArg(call, 3) == 2.0f;
}

// Slots 0 to 3 hold the geometry. A call with fewer than eight slots makes at() throw.
std::vector<std::int32_t> Colour(const sim::NativeEvent& drawRect) {
  std::vector<std::int32_t> colour;
  for (std::size_t slot = 4; slot < 8; ++slot) {
    colour.push_back(static_cast<std::int32_t>(drawRect.slots.at(slot).word));
  }
  return colour;
}

// Alpha is ignored, so a white rectangle counts at any opacity: (255, 255, 255, 50) is a flash,
// (0, 175, 100, 50) is not.
bool IsFlash(const sim::NativeEvent& call) {
  if (!IsFullScreenRect(call)) {
    return false;
  }
  std::vector<std::int32_t> colour = Colour(call);
  return colour[0] == 255 && colour[1] == 255 && colour[2] == 255;
}

Calls Flashes(const Calls& calls) {
  Calls flashes;
  std::copy_if(calls.begin(), calls.end(), std::back_inserter(flashes),
               [](const sim::NativeEvent* call) { return IsFlash(*call); });
  return flashes;
}

// Takes the full-screen rectangles that Flashes leaves out, so each one lands in exactly one of
// the two lists, in call order.
Calls Tints(const Calls& calls) {
  Calls tints;
  std::copy_if(
      calls.begin(), calls.end(), std::back_inserter(tints),
      [](const sim::NativeEvent* call) { return IsFullScreenRect(*call) && !IsFlash(*call); });
  return tints;
}

}  // namespace halvenor_test
