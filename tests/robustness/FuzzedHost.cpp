/*
 * Turns input bytes into the answers a simulated host gives to native calls. Install registers a
 * handler for each native name, and on every call the handler first lets ReportFixups take its
 * bytes, then runs the native's own answer. Values handed back go through Decide, which takes one
 * byte and picks the ordinary word, a hostile one or none. The handlers share the world: setters
 * change it, and getters draw many of their ordinary answers from it. Bytes are consumed in call
 * order, so reordering reads within a handler changes what an existing input means.
 */
#include "tests/robustness/FuzzedHost.h"

#include <bit>
#include <cmath>
#include <limits>

#include "sim/world/ScenarioKeys.h"

namespace halvenor_robust {

namespace {

// In the order an input's key bits give them.
constexpr std::array<int, 4> frameKeys{sim::f4Key, sim::tabKey, sim::rightMouseButtonKey,
                                       sim::f3Key};

// Milliseconds the game's timers advance by in a frame; every entry advances.
constexpr std::array<std::uint32_t, 16> frameMilliseconds{33, 1,  2,   5,   10,  16,  20,  25,
                                                          50, 75, 100, 150, 151, 200, 500, 1000};

constexpr std::uint32_t playerPed = 0x51;
constexpr std::uint32_t aimedPed = 0x77;
constexpr std::uint32_t gameCam = 0x6a;
constexpr std::array<float, 3> gameCamPos{80.0f, 220.0f, 30.0f};
constexpr std::array<float, 3> gameCamRot{-10.0f, 0.0f, 45.0f};
constexpr float groundZ = 12.0f;
constexpr std::array<float, 5> randomDraws{150.0f, -230.0f, 640.0f, -910.0f, 3.5f};
constexpr std::uint8_t fixupsFollow = 0x80;

// Native slots hold raw 32-bit words, so a float travels as its bit pattern, not as a converted
// number.
std::uint32_t Word(float value) {
  return std::bit_cast<std::uint32_t>(value);
}

template <std::size_t N>
std::uint32_t Pick(const std::array<std::uint32_t, N>& words, std::uint8_t variant) {
  return words[variant % N];
}

constexpr float floatMax = std::numeric_limits<float>::max();
constexpr std::int32_t intMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t intMax = std::numeric_limits<std::int32_t>::max();

}  // namespace

// The installed handlers keep this object's address and its reference to the input, so both must
// stay in place while the host can still call natives.
FuzzedHost::FuzzedHost(sim::Host& host, InputBytes& input) : host_(host), input_(input) {
  Install();
}

void FuzzedHost::BeginFrame(std::uint8_t frameByte) {
  for (std::size_t bit = 0; bit < frameKeys.size(); ++bit) {
    // The low four bits set the keys: 0x35 has bits 0 and 2 set, so F4 and the right mouse button
    // are down and the other two are released.
    host_.SetKeyDown(frameKeys[bit], (frameByte >> bit & 1) != 0);
  }
  // The high four bits index the sixteen steps, so no range check is needed: 0x35 gives entry 3, 5
  // ms. A zero byte, as read from spent input, means no keys and 33 ms.
  std::uint32_t step = frameMilliseconds[frameByte >> 4];
  world.timerA += step;
  world.timerB += step;
}

// The value byte: its low three bits choose the kind of answer, the rest which
// one of that kind.
std::optional<std::uint32_t> FuzzedHost::Decide(Kind kind, std::uint32_t ordinary) {
  // One byte goes per value, whatever the outcome. Spent input reads 0, which lands in case 0, so
  // later answers are ordinary. Example: 0x0a has kind 2 and variant 1, giving -1000.0f for a
  // float and -100 otherwise.
  std::uint8_t byte = input_.Next();
  std::uint8_t variant = byte >> 3;
  bool isFloat = kind == Kind::Float;
  switch (byte & 7) {
    case 0:
      return ordinary;
    case 1:
      // Negative zero is the word 0x80000000, so an integer reader sees the lowest int.
      return variant % 2 == 0 ? 0u : Word(-0.0f);
    case 2:
      return isFloat ? Pick(std::array{Word(-1.0f), Word(-1000.0f), Word(-3.0e7f), Word(-1.0e-40f)},
                            variant)
                     : Pick(std::array{0xffffffffu, static_cast<std::uint32_t>(-100),
                                       static_cast<std::uint32_t>(intMin), 0xffffff00u},
                            variant);
    case 3:
      return isFloat ? Pick(std::array{Word(3.0e7f), Word(1.6e7f), Word(1.0e20f), Word(floatMax)},
                            variant)
                     : Pick(std::array{static_cast<std::uint32_t>(intMax), 0x80000000u, 1000000000u,
                                       0xfffffffeu},
                            variant);
    case 4:
      // From here the kind is ignored: an integer or bool can also receive the bits of a NaN or an
      // infinity.
      return Pick(std::array{0x7fc00000u, 0xffc00000u, 0x7f800001u}, variant);
    case 5:
      return Word(std::numeric_limits<float>::infinity());
    case 6:
      return Word(-std::numeric_limits<float>::infinity());
    default:
      return std::nullopt;
  }
}

bool FuzzedHost::WriteOut(sim::NativeCall& call, std::uint32_t slot, Kind kind,
                          std::uint32_t ordinary) {
  std::optional<std::uint32_t> word = Decide(kind, ordinary);
  if (word) {
    call.Write(slot, *word);
  }
  // An empty optional never equals a value, so an unwritten slot gives false. The test is on bits,
  // so a zero from case 1 counts as ordinary when the ordinary word is 0.
  return word == ordinary;
}

bool FuzzedHost::WritePosition(sim::NativeCall& call, std::uint32_t slot, float ordinary) {
  std::optional<std::uint32_t> word = Decide(Kind::Float, Word(ordinary));
  if (word) {
    call.Write(slot, *word);
    // The flag only ever goes from true to false; an unwritten answer leaves it alone.
    world.positionsFinite = world.positionsFinite && std::isfinite(std::bit_cast<float>(*word));
  }
  return word == Word(ordinary);
}

// An ordinary bool sets only the lowest byte, as a native returning a C++ bool
// does; any other answer is a whole word. Unwritten leaves slot 0 as the call
// left it: its first argument, or 0.
bool FuzzedHost::ReturnValue(sim::NativeCall& call, Kind kind, std::uint32_t ordinary) {
  std::optional<std::uint32_t> word = Decide(kind, ordinary);
  // A case 1 zero for an ordinary false comes this way too, leaving the upper bytes of the slot as
  // they were.
  if (word == ordinary && kind == Kind::Bool) {
    call.ReturnBool(ordinary != 0);
  } else if (word) {
    call.Return(*word);
  }
  return word == ordinary;
}

// Only the record's four targets point anywhere; a count above four names
// entries the record does not have.
void FuzzedHost::ReportFixups(sim::NativeCall& call) {
  // A call without fix-ups costs one byte, a call with them two: this one and the count. Spent
  // input therefore reports none.
  if ((input_.Next() & fixupsFollow) == 0) {
    return;
  }
  NativeContext& record = call.Context();
  for (std::uint32_t i = 0; i < 4; ++i) {
    // The targets are members, so the pointers stay valid after the handler returns.
    record.vectorTargets[i] = fixupTargets_[i].data();
    record.vectorTemps[i] = NativeVector{Word(1.0f + i), Word(-2.0f), Word(0.5f), 0xdeadbeef};
  }
  record.vectorFixupCount = input_.Next();
}

void FuzzedHost::Install() {
  using sim::NativeCall;
  FuzzWorld& w = world;
  // Each handler holds its own copy of the answer. Capturing w by reference reaches the member
  // world, not a local, so it outlives Install.
  auto on = [this](std::string_view name, auto answer) {
    host_.Handle(name, [this, answer](NativeCall& call) {
      ReportFixups(call);
      answer(call);
    });
  };
  // Natives given this still spend fix-up bytes, though they answer nothing.
  auto none = [](NativeCall&) {};

  on("GET_PLAYER_ID", [this](NativeCall& c) { ReturnValue(c, Kind::Int, 0); });
  // The ordinary answer is the argument itself, already in slot 0, so leaving it unwritten looks
  // the same to the caller.
  on("CONVERT_INT_TO_PLAYERINDEX", [this](NativeCall& c) { ReturnValue(c, Kind::Int, c.Word(0)); });
  on("GET_PLAYER_CHAR", [this](NativeCall& c) { WriteOut(c, 1, Kind::Int, playerPed); });
  on("GET_CHAR_HEALTH", [this](NativeCall& c) { WriteOut(c, 1, Kind::Int, 200); });
  on("GET_CHAR_ARMOUR", [this, &w](NativeCall& c) { WriteOut(c, 1, Kind::Int, w.armour); });
  // Unsigned addition wraps, so a negative amount passed as a word lowers the armour.
  on("ADD_ARMOUR_TO_CHAR", [&w](NativeCall& c) { w.armour += c.Word(1); });
  on("IS_CHAR_IN_ANY_CAR", [this](NativeCall& c) { ReturnValue(c, Kind::Bool, 0); });
  on("GET_CHAR_COORDINATES", [this, &w](NativeCall& c) {
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
      // Each axis takes its own byte, so one position can mix ordinary, infinite and unwritten
      // parts.
      WritePosition(c, axis + 1, w.ped[axis]);
    }
  });
  // Stored as given: a non-finite coordinate becomes the ordinary answer and clears
  // positionsFinite when read back.
  on("SET_CHAR_COORDINATES", [&w](NativeCall& c) { w.ped = {c.Float(1), c.Float(2), c.Float(3)}; });
  on("SET_CHAR_FIRE_DAMAGE_MULTIPLIER", none);
  // Ordinarily the wanted level is 2: greater than 1 is true, greater than 2 is false.
  on("IS_WANTED_LEVEL_GREATER",
     [this](NativeCall& c) { ReturnValue(c, Kind::Bool, c.Int(1) < 2); });
  on("IS_PLAYER_FREE_AIMING_AT_CHAR",
     [this](NativeCall& c) { ReturnValue(c, Kind::Bool, c.Word(1) == aimedPed); });
  on("GET_CLOSEST_CHAR", [this](NativeCall& c) {
    // The handle and the result are decided separately, so the call can report success with no
    // handle written.
    WriteOut(c, 6, Kind::Int, aimedPed);
    ReturnValue(c, Kind::Bool, 1);
  });
  on("IS_AREA_OCCUPIED", [this](NativeCall& c) { ReturnValue(c, Kind::Bool, 0); });
  on("GET_GROUND_Z_FOR_3D_COORD", [this](NativeCall& c) { WritePosition(c, 3, groundZ); });
  on("GENERATE_RANDOM_FLOAT_IN_RANGE", [this, &w](NativeCall& c) {
    // The counter moves on whatever is answered, and the sixth draw is 150.0f again.
    WritePosition(c, 2, randomDraws[w.randomDraws++ % randomDraws.size()]);
  });
  // Both texture natives share one counter, so a first load followed by a get ordinarily gives
  // 0x100, then 0x201.
  on("LOAD_TXD", [this, &w](NativeCall& c) { ReturnValue(c, Kind::Int, 0x100 + w.textures++); });
  on("GET_TEXTURE", [this, &w](NativeCall& c) { ReturnValue(c, Kind::Int, 0x200 + w.textures++); });
  on("DRAW_RECT", none);
  on("DRAW_SPRITE", none);
  on("HIDE_HUD_AND_RADAR_THIS_FRAME", none);
  on("SET_TIME_SCALE", [&w](NativeCall& c) { w.timeScale = c.Float(0); });
  on("SET_TIMECYCLE_MODIFIER", [&w](NativeCall& c) { w.filter = c.Text(0); });
  on("CLEAR_TIMECYCLE_MODIFIER", [&w](NativeCall&) { w.filter.reset(); });
  on("SETTIMERA", [&w](NativeCall& c) { w.timerA = c.Word(0); });
  on("SETTIMERB", [&w](NativeCall& c) { w.timerB = c.Word(0); });
  on("TIMERA", [this, &w](NativeCall& c) {
    // An unwritten answer counts as a fault as well; TIMERB keeps no such count.
    if (!ReturnValue(c, Kind::Int, w.timerA)) {
      ++w.timerAFaults;
    }
  });
  on("TIMERB", [this, &w](NativeCall& c) { ReturnValue(c, Kind::Int, w.timerB); });
  on("GET_GAME_CAM", [this](NativeCall& c) { WriteOut(c, 0, Kind::Int, gameCam); });
  on("DOES_CAM_EXIST", [this, &w](NativeCall& c) {
    std::uint32_t camera = c.Word(0);
    ReturnValue(c, Kind::Bool, camera == gameCam || w.liveScriptedCams.contains(camera));
  });
  on("GET_CAM_POS", [this](NativeCall& c) {
    bool isGameCam = c.Word(0) == gameCam;
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
      // Handles other than the game camera's ordinarily sit at the origin.
      WritePosition(c, axis + 1, isGameCam ? gameCamPos[axis] : 0.0f);
    }
  });
  on("GET_CAM_ROT", [this](NativeCall& c) {
    for (std::uint32_t axis = 0; axis < 3; ++axis) {
      // Uses WriteOut, so a non-finite angle does not touch positionsFinite.
      WriteOut(c, axis + 1, Kind::Float, Word(gameCamRot[axis]));
    }
  });
  // Only a handle the host made and handed over is a camera that needs releasing.
  on("CREATE_CAM", [this, &w](NativeCall& c) {
    if (WriteOut(c, 1, Kind::Int, w.nextScriptedCam)) {
      // The handle number advances only when handed over: 0x700 stays next until a call delivers
      // it, then 0x701.
      w.liveScriptedCams.insert(w.nextScriptedCam++);
    }
  });
  // Erasing a handle that is not in the set changes nothing.
  on("DESTROY_CAM", [&w](NativeCall& c) { w.liveScriptedCams.erase(c.Word(0)); });
  on("SET_CAM_POS", none);
  on("SET_CAM_ROT", none);
  on("SET_CAM_PROPAGATE", none);
  on("ACTIVATE_SCRIPTED_CAMS", [&w](NativeCall& c) { w.scriptedCamsActive = c.Bool(0); });
  on("POINT_CAM_AT_PED", none);
  on("POINT_CAM_AT_COORD", none);
}

}  // namespace halvenor_robust
