/*
 * Builds the table that ties each native's name to a function working on the world. A function
 * reads its arguments from the call's numbered slots, checks handles through the helpers above the
 * table, then changes the world or writes results to later slots or the return value. A handle or
 * player number that a native cannot accept mostly ends in std::invalid_argument carrying the
 * value; a few natives answer false instead. The functions hold a reference to the world, which
 * must outlive the table.
 */
#include "sim/world/WorldNatives.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <stdexcept>
#include <string>

#include "sim/trace/HexWord.h"

namespace sim {

namespace {

// There is one player, so the only index accepted is the one CONVERT_INT_TO_PLAYERINDEX returns.
void RequirePlayer(const NativeCall& call, std::uint32_t slot) {
  if (call.Word(slot) != playerIndexHandle) {
    throw std::invalid_argument("no player index " + HexWord(call.Word(slot)));
  }
}

// The reference points into the world's vector: use it within the call and do not keep it.
Character& CharacterIn(World& world, const NativeCall& call, std::uint32_t slot) {
  Character* character = world.FindCharacter(call.Word(slot));
  if (character == nullptr) {
    throw std::invalid_argument("no character " + HexWord(call.Word(slot)));
  }
  return *character;
}

ScriptedCamera& ScriptedCameraIn(World& world, const NativeCall& call, std::uint32_t slot) {
  // The game camera has a handle but no entry among the scripted cameras. It gets its own message,
  // as the handle is valid and only the attempt to change it is refused.
  if (call.Word(slot) == gameCamHandle) {
    throw std::invalid_argument("the game camera is moved by the game, not by scripts");
  }
  ScriptedCamera* camera = world.FindScriptedCamera(call.Word(slot));
  if (camera == nullptr) {
    throw std::invalid_argument("no scripted camera " + HexWord(call.Word(slot)));
  }
  return *camera;
}

// For reading only, and so open to the game camera as well, unlike ScriptedCameraIn. The pose is a
// copy, already turned towards the camera's target.
CameraPose PoseIn(World& world, const NativeCall& call, std::uint32_t slot) {
  std::optional<CameraPose> pose = world.PoseOf(call.Word(slot));
  if (!pose) {
    throw std::invalid_argument("camera " + HexWord(call.Word(slot)) + " does not exist");
  }
  return *pose;
}

// A vector takes three slots in a row: firstSlot 1 reads x, y and z from slots 1, 2 and 3.
Vec3 FloatsIn(const NativeCall& call, std::uint32_t firstSlot) {
  return {call.Float(firstSlot), call.Float(firstSlot + 1), call.Float(firstSlot + 2)};
}

void WriteFloats(NativeCall& call, std::uint32_t firstSlot, const Vec3& value) {
  call.WriteFloat(firstSlot, value.x);
  call.WriteFloat(firstSlot + 1, value.y);
  call.WriteFloat(firstSlot + 2, value.z);
}

// Four slots in a row, passed on as they come, with no clamping.
Colour ColourIn(const NativeCall& call, std::uint32_t firstSlot) {
  return {call.Int(firstSlot), call.Int(firstSlot + 1), call.Int(firstSlot + 2),
          call.Int(firstSlot + 3)};
}

float Distance(const Vec3& a, const Vec3& b) {
  return static_cast<float>(std::sqrt(double{a.x - b.x} * (a.x - b.x) +
                                      double{a.y - b.y} * (a.y - b.y) +
                                      double{a.z - b.z} * (a.z - b.z)));
}

// Boxes that only touch count as overlapping. Each coordinate of low must not exceed that of high.
// A character at x = 1 spans about 0.7 to 1.3, so an area ending at x = 0.8 meets it and one
// ending at 0.5 does not.
bool BoxesOverlap(const Vec3& low, const Vec3& high, const Character& character) {
  const Vec3& at = character.position;
  const Vec3& half = characterHalfExtent;
  return at.x + half.x >= low.x && at.x - half.x <= high.x && at.y + half.y >= low.y &&
         at.y - half.y <= high.y && at.z + half.z >= low.z && at.z - half.z <= high.z;
}

// Angle in degrees between the game camera's line of sight and the way to the character.
double AngleFromLineOfSight(const World& world, const Character& character) {
  CameraPose camera = world.GameCameraPose();
  Vec3 sight = World::LineOfSight(camera.rotation);
  Vec3 way{character.position.x - camera.position.x, character.position.y - camera.position.y,
           character.position.z - camera.position.z};
  double length = std::sqrt(double{way.x} * way.x + double{way.y} * way.y + double{way.z} * way.z);
  // The character is exactly at the camera, which leaves no direction; 180 keeps it outside the
  // aiming cone.
  if (length == 0.0) {
    return 180.0;
  }
  double cosine =
      (double{sight.x} * way.x + double{sight.y} * way.y + double{sight.z} * way.z) / length;
  // Rounding can take the cosine slightly past 1, for which acos gives NaN; the clamp prevents
  // that.
  return std::acos(std::clamp(cosine, -1.0, 1.0)) * 180.0 / std::numbers::pi;
}

// Loading a name again returns its first handle. New handles come from the map's size, 0x3000,
// then 0x3001, which stays unique only while no entry is ever removed.
std::uint32_t DictionaryHandle(World& world, std::string_view name) {
  for (const auto& [handle, loaded] : world.dictionaries) {
    if (loaded == name) {
      return handle;
    }
  }
  auto handle = static_cast<std::uint32_t>(firstDictionaryHandle + world.dictionaries.size());
  world.dictionaries[handle] = name;
  return handle;
}

// A texture is known by dictionary and name together, so the same name in two dictionaries gets
// two handles. As with dictionaries, the size of the map supplies the next handle.
std::uint32_t TextureHandle(World& world, std::uint32_t dictionary, std::string_view name) {
  auto handle = static_cast<std::uint32_t>(firstTextureHandle + world.textures.size());
  for (const auto& [known, texture] : world.textures) {
    if (texture.dictionary == dictionary && texture.name == name) {
      return known;
    }
  }
  world.textures[handle] = {dictionary, std::string(name)};
  return handle;
}

// Signed overflow is undefined in C++, so the sum is made in unsigned arithmetic: 2147483647 + 1
// gives -2147483648.
std::int32_t WrappingSum(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) + static_cast<std::uint32_t>(b));
}

}  // namespace

// clang-format off
std::vector<WorldNative> WorldNatives(World& world) {
  // Capturing w by reference binds the functions to the World itself, not to anything local, so
  // they still work after this function has returned.
  World& w = world;
  return {
    // Player lookup
    {"GET_PLAYER_ID", [](NativeCall& call) { call.ReturnInt(playerNumber); }},
    {"CONVERT_INT_TO_PLAYERINDEX", [](NativeCall& call) {
      if (call.Int(0) != playerNumber) {
        throw std::invalid_argument("no player number " + std::to_string(call.Int(0)));
      }
      call.Return(playerIndexHandle);
    }},
    {"GET_PLAYER_CHAR", [&w](NativeCall& call) {
      RequirePlayer(call, 0);
      call.Write(1, w.Player().handle);
    }},

    // Player and characters
    {"GET_CHAR_HEALTH", [&w](NativeCall& call) { call.WriteInt(1, CharacterIn(w, call, 0).health); }},
    {"GET_CHAR_ARMOUR", [&w](NativeCall& call) { call.WriteInt(1, CharacterIn(w, call, 0).armour); }},
    {"ADD_ARMOUR_TO_CHAR", [&w](NativeCall& call) {
      Character& character = CharacterIn(w, call, 0);
      // No upper or lower limit is applied, and a negative amount takes armour away.
      character.armour = WrappingSum(character.armour, call.Int(1));
    }},
    {"IS_CHAR_IN_ANY_CAR", [&w](NativeCall& call) { call.ReturnBool(CharacterIn(w, call, 0).inCar); }},
    {"GET_CHAR_COORDINATES", [&w](NativeCall& call) { WriteFloats(call, 1, CharacterIn(w, call, 0).position); }},
    {"SET_CHAR_COORDINATES", [&w](NativeCall& call) { CharacterIn(w, call, 0).position = FloatsIn(call, 1); }},
    {"SET_CHAR_FIRE_DAMAGE_MULTIPLIER", [&w](NativeCall& call) {
      CharacterIn(w, call, 0).fireDamageMultiplier = call.Float(1);
    }},
    {"IS_WANTED_LEVEL_GREATER", [&w](NativeCall& call) {
      RequirePlayer(call, 0);
      // Strictly greater: at wanted level 2, asking about 2 gives false and about 1 gives true.
      call.ReturnBool(w.wantedLevel > call.Int(1));
    }},
    {"IS_PLAYER_FREE_AIMING_AT_CHAR", [&w](NativeCall& call) {
      RequirePlayer(call, 0);
      // A handle that names no character (0 before any find) is aimed at by no one.
      const Character* character = w.FindCharacter(call.Word(1));
      // The null test has to come first, as the later ones use the character. Aiming needs the
      // right mouse button held in this frame and the character's position, not just its box,
      // within the cone around the game camera's line of sight, even when a scripted camera gives
      // the view.
      call.ReturnBool(character != nullptr && character->handle != playerCharHandle &&
                      w.KeyDown(rightMouseButtonKey) &&
                      AngleFromLineOfSight(w, *character) <= freeAimConeDegrees);
    }},
    {"GET_CLOSEST_CHAR", [&w](NativeCall& call) {
      Vec3 point = FloatsIn(call, 0);
      float radius = call.Float(3);
      const Character* closest = nullptr;
      for (const Character& character : w.characters) {
        float distance = Distance(point, character.position);
        // The player is never the answer, and a character exactly at the radius still counts. Of
        // two equally near, the one earlier in the list stays. With radius 4, characters at 5 and
        // 3 give the second.
        if (character.handle != playerCharHandle && distance <= radius &&
            (closest == nullptr || distance < Distance(point, closest->position))) {
          closest = &character;
        }
      }
      // When no one is in range slot 6 is left alone, so the caller must go by the return value.
      if (closest != nullptr) {
        call.Write(6, closest->handle);
      }
      call.ReturnBool(closest != nullptr);
    }},

    // World queries
    {"IS_AREA_OCCUPIED", [&w](NativeCall& call) {
      Vec3 a = FloatsIn(call, 0);
      Vec3 b = FloatsIn(call, 3);
      // The two corners may come in any order; BoxesOverlap needs them sorted by coordinate.
      Vec3 low{std::min(a.x, b.x), std::min(a.y, b.y), std::min(a.z, b.z)};
      Vec3 high{std::max(a.x, b.x), std::max(a.y, b.y), std::max(a.z, b.z)};
      bool charactersSelected = call.Bool(8);
      // Unless slot 8 selects characters the area counts as empty. The player is tested like the
      // others.
      call.ReturnBool(charactersSelected &&
                      std::any_of(w.characters.begin(), w.characters.end(),
                                  [&](const Character& c) { return BoxesOverlap(low, high, c); }));
    }},
    {"GET_GROUND_Z_FOR_3D_COORD", [&w](NativeCall& call) {
      float ground = w.GroundHeight(call.Float(0), call.Float(1));
      // Finds only ground at or below the given height. With ground at 10, asking from 12 writes
      // 10, while asking from 8 writes nothing and slot 3 keeps its value.
      if (ground <= call.Float(2)) {
        call.WriteFloat(3, ground);
      }
    }},
    {"GENERATE_RANDOM_FLOAT_IN_RANGE", [&w](NativeCall& call) {
      call.WriteFloat(2, w.RandomFloat(call.Float(0), call.Float(1)));
    }},

    // Textures and drawing
    {"LOAD_TXD", [&w](NativeCall& call) { call.Return(DictionaryHandle(w, call.Text(0))); }},
    {"GET_TEXTURE", [&w](NativeCall& call) {
      // Checked first, so that no texture is registered under a dictionary that was not loaded.
      if (!w.dictionaries.contains(call.Word(0))) {
        throw std::invalid_argument("no texture dictionary " + HexWord(call.Word(0)));
      }
      call.Return(TextureHandle(w, call.Word(0), call.Text(1)));
    }},
    {"DRAW_RECT", [&w](NativeCall& call) {
      w.draws.push_back(RectDraw{call.Float(0), call.Float(1), call.Float(2), call.Float(3),
                                 ColourIn(call, 4)});
    }},
    {"DRAW_SPRITE", [&w](NativeCall& call) {
      auto texture = w.textures.find(call.Word(0));
      std::string name = texture == w.textures.end() ? std::string() : texture->second.name;
      // The sprite joins the draw list before the missing texture is reported, so the frame's
      // snapshot still shows that it was drawn.
      w.draws.push_back(SpriteDraw{name, call.Float(1), call.Float(2), call.Float(3),
                                   call.Float(4), call.Float(5), ColourIn(call, 6)});
      if (texture == w.textures.end()) {
        throw std::invalid_argument("no texture " + HexWord(call.Word(0)) + "; drawn blank");
      }
    }},
    {"HIDE_HUD_AND_RADAR_THIS_FRAME", [&w](NativeCall&) { w.hudHidden = true; }},

    // Time, timers and screen filter
    {"SET_TIME_SCALE", [&w](NativeCall& call) { w.timeScale = call.Float(0); }},
    {"SET_TIMECYCLE_MODIFIER", [&w](NativeCall& call) { w.filter = call.Text(0); }},
    {"CLEAR_TIMECYCLE_MODIFIER", [&w](NativeCall&) { w.filter.reset(); }},
    {"SETTIMERA", [&w](NativeCall& call) { w.timerA = call.Word(0); }},
    {"SETTIMERB", [&w](NativeCall& call) { w.timerB = call.Word(0); }},
    {"TIMERA", [&w](NativeCall& call) { call.Return(w.TimerMs(w.timerA)); }},
    {"TIMERB", [&w](NativeCall& call) { call.Return(w.TimerMs(w.timerB)); }},

    // Cameras
    {"GET_GAME_CAM", [](NativeCall& call) { call.Write(0, gameCamHandle); }},
    {"DOES_CAM_EXIST", [&w](NativeCall& call) { call.ReturnBool(w.CameraExists(call.Word(0))); }},
    {"GET_CAM_POS", [&w](NativeCall& call) { WriteFloats(call, 1, PoseIn(w, call, 0).position); }},
    {"GET_CAM_ROT", [&w](NativeCall& call) { WriteFloats(call, 1, PoseIn(w, call, 0).rotation); }},
    {"CREATE_CAM", [&w](NativeCall& call) {
      // Counts cameras ever created, not those alive, so a destroyed camera's handle is not given
      // out again. Raising it first makes the first handle 0x2001, as 0x2000 is the game camera.
      ++w.camerasCreated;
      ScriptedCamera camera;
      camera.handle = gameCamHandle + w.camerasCreated;
      camera.type = call.Int(0);
      w.scriptedCameras.push_back(camera);
      call.Write(1, camera.handle);
    }},
    {"SET_CAM_POS", [&w](NativeCall& call) { ScriptedCameraIn(w, call, 0).pose.position = FloatsIn(call, 1); }},
    {"SET_CAM_ROT", [&w](NativeCall& call) {
      ScriptedCamera& camera = ScriptedCameraIn(w, call, 0);
      camera.pose.rotation = FloatsIn(call, 1);
      // A target left in place would override the pitch and heading just set.
      camera.target = std::monostate{};
    }},
    {"SET_CAM_PROPAGATE", [&w](NativeCall& call) { ScriptedCameraIn(w, call, 0).propagate = call.Bool(1); }},
    {"ACTIVATE_SCRIPTED_CAMS", [&w](NativeCall& call) { w.scriptedCamsActive = call.Bool(0); }},
    {"POINT_CAM_AT_PED", [&w](NativeCall& call) {
      ScriptedCamera& camera = ScriptedCameraIn(w, call, 0);
      // Keeps the handle rather than a position, so the camera follows the character. An unknown
      // character throws before the assignment, and the old target stays.
      camera.target = CharacterIn(w, call, 1).handle;
    }},
    {"POINT_CAM_AT_COORD", [&w](NativeCall& call) { ScriptedCameraIn(w, call, 0).target = FloatsIn(call, 1); }},
    {"DESTROY_CAM", [&w](NativeCall& call) {
      const ScriptedCamera& camera = ScriptedCameraIn(w, call, 0);
      // Compares addresses, not contents, so exactly the camera found is removed. The rest keep
      // their order, which decides the camera that gives the view next.
      std::erase_if(w.scriptedCameras, [&](const ScriptedCamera& c) { return &c == &camera; });
    }},
  };
}
// clang-format on

}  // namespace sim
