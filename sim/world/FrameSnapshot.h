// What the simulated world looked like at the end of one host frame: the input
// of the trace's frame event and of the pictures.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace sim {

struct Vec3 {
  float x = 0.0f;
  float y = 0.0f;
  float z = 0.0f;
};

// Colours as the natives pass them: 0..255, with -1 standing for 255.
struct Colour {
  std::int32_t red = 0;
  std::int32_t green = 0;
  std::int32_t blue = 0;
  std::int32_t alpha = 0;
};

// Centre-placed, in fractions of the screen.
struct RectDraw {
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  Colour colour;
};

struct SpriteDraw {
  std::string texture;  // the texture's name as loaded ("RADAR_LEVEL"), empty if unknown
  float x = 0.0f;
  float y = 0.0f;
  float width = 0.0f;
  float height = 0.0f;
  float rotation = 0.0f;  // degrees
  Colour colour;
};

using Draw = std::variant<RectDraw, SpriteDraw>;

struct FrameSnapshot {
  std::uint64_t frame = 0;
  float timeScale = 1.0f;
  std::optional<std::string> filter;
  bool scriptedCams = false;
  Vec3 viewPosition;  // of the camera the view comes from
  Vec3 viewRotation;  // degrees: x pitch, z heading
  Vec3 playerPosition;
  std::vector<Vec3> otherCharacters;  // centres of the characters other than the player's
  std::int32_t health = 0;
  std::int32_t armour = 0;
  bool hudHidden = false;
  std::vector<Draw> draws;  // in the order the plug-in drew them this frame
  std::uint32_t timerA = 0;
  std::uint32_t timerB = 0;
  std::vector<int> keysDown;  // virtual-key codes held during this frame
};

}  // namespace sim
