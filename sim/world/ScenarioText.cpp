/*
 * Builds the file's text by appending to one string. Setup writes the fixed tables, which are
 * there in any scenario, then come one [[input]] table per key hold and one [[change]] table per
 * world change, in list order. Small helpers turn each kind of value into TOML. A key code without
 * a name throws, so the caller gets either the whole text or none.
 */
#include "sim/world/ScenarioText.h"

#include <charconv>
#include <stdexcept>

#include "sim/world/ScenarioKeys.h"

namespace sim {

namespace {

// A float as its exact value in double's shortest form, which the reader's
// double rounds back to the same float; always with a point or an exponent.
std::string Number(double value) {
  // The shortest form of a double takes at most 24 characters, as -2.2250738585072014e-308 does,
  // so 32 leave room.
  char text[32];
  const std::to_chars_result end = std::to_chars(text, text + sizeof text, value);
  std::string written(text, end.ptr);
  // A whole number comes out bare: 200 gives "200", which TOML reads as an integer, so it is made
  // "200.0".
  if (written.find_first_of(".e") == std::string::npos) {
    written += ".0";
  }
  return written;
}

std::string Triple(const Vec3& v) {
  return "[" + Number(v.x) + ", " + Number(v.y) + ", " + Number(v.z) + "]";
}

std::string Boolean(bool value) {
  return value ? "true" : "false";
}

// Looks the code up in scenarioKeys, so 0x72 gives "F3". A code outside the table throws, since
// the file could not name the key.
std::string KeyName(int code) {
  for (const ScenarioKey& key : scenarioKeys) {
    if (key.code == code) {
      return std::string(key.name);
    }
  }
  throw std::invalid_argument("no scenario key has the code " + std::to_string(code));
}

// The line that goes above table number index. The list may be shorter than the tables it belongs
// to. The comment must be a single line, as "# " is written once.
std::string Comment(const std::vector<std::string>& comments, std::size_t index) {
  return index < comments.size() && !comments[index].empty() ? "# " + comments[index] + "\n" : "";
}

// Writes "key = value" only when there is a value. A missing key means that the change leaves that
// part of the world as it is, so a default must not be written in its place.
template <typename Value, typename Write>
void Optional(std::string& text, const char* key, const std::optional<Value>& value, Write write) {
  if (value) {
    text += std::string(key) + " = " + write(*value) + "\n";
  }
}

// Ends after [ground] without a blank line, because each input or change table that follows brings
// its own.
void Setup(std::string& text, const Scenario& scenario) {
  text += "[run]\nframes = " + std::to_string(scenario.frames) +
          "\nframe_ms = " + Number(scenario.frameMs) + "\nseed = " + std::to_string(scenario.seed) +
          "\n\n";
  const PlayerSetup& player = scenario.player;
  text += "[player]\nposition = " + Triple(player.position) +
          "\nhealth = " + std::to_string(player.health) +
          "\narmour = " + std::to_string(player.armour) +
          "\nwanted = " + std::to_string(player.wanted) + "\nin_car = " + Boolean(player.inCar) +
          "\n\n";
  for (const CharacterSetup& character : scenario.characters) {
    text += "[[character]]\nposition = " + Triple(character.position) +
            "\nvelocity = " + Triple(character.velocity) +
            "\nhealth = " + std::to_string(character.health) + "\n\n";
  }
  const GameCameraSetup& camera = scenario.camera;
  text += "[camera]\ndistance = " + Number(camera.distance) +
          "\nheight = " + Number(camera.height) + "\nheading = " + Number(camera.heading) +
          "\npitch = " + Number(camera.pitch) + "\nheading_rate = " + Number(camera.headingRate) +
          "\npitch_rate = " + Number(camera.pitchRate) + "\n\n";
  const GroundSetup& ground = scenario.ground;
  text += "[ground]\nheight = " + Number(ground.height) + "\nslope = [" + Number(ground.slopeX) +
          ", " + Number(ground.slopeY) + "]\nwave_amplitude = " + Number(ground.waveAmplitude) +
          "\nwave_length = " + Number(ground.waveLength) + "\n";
}

void Change(std::string& text, const WorldChange& change) {
  // std::to_string is overloaded and cannot be passed as a template argument by name; the lambda
  // picks the overload.
  auto integer = [](std::int32_t value) { return std::to_string(value); };
  auto number = [](float value) { return Number(value); };
  text += "[[change]]\nframe = " + std::to_string(change.frame) + "\n";
  Optional(text, "health", change.health, integer);
  Optional(text, "armour", change.armour, integer);
  Optional(text, "wanted", change.wanted, integer);
  Optional(text, "in_car", change.inCar, Boolean);
  Optional(text, "game_camera", change.gameCameraExists, Boolean);
  Optional(text, "camera_heading", change.cameraHeading, number);
  Optional(text, "camera_pitch", change.cameraPitch, number);
  Optional(text, "camera_heading_rate", change.cameraHeadingRate, number);
  Optional(text, "camera_pitch_rate", change.cameraPitchRate, number);
}

}  // namespace

std::string ScenarioText(const Scenario& scenario, const ScenarioComments& comments) {
  std::string text;
  Setup(text, scenario);
  for (std::size_t i = 0; i < scenario.input.size(); ++i) {
    const KeyHold& hold = scenario.input[i];
    text += "\n" + Comment(comments.input, i) + "[[input]]\nkey = \"" + KeyName(hold.code) +
            "\"\nframe = " + std::to_string(hold.down) + "\nup = " + std::to_string(hold.up) + "\n";
  }
  for (std::size_t i = 0; i < scenario.changes.size(); ++i) {
    // The comment has to precede the [[change]] header, which Change writes itself.
    text += "\n" + Comment(comments.changes, i);
    Change(text, scenario.changes[i]);
  }
  return text;
}

}  // namespace sim
