// The overlay's tests: a player and textures the host hands out, and recorded
// calls written as text, so that a frame compares whole, slot words included.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/PluginTest.h"

namespace halvenor_test {

inline constexpr std::int32_t playerId = 7;
inline constexpr std::uint32_t playerIndex = 0x42;
inline constexpr std::uint32_t playerPed = 0x1d0b;

// One expected argument, written as Describe writes the recorded slot. Every
// word has its own text, so equal text means equal slot words.
struct Arg {
  std::string shown;
};
Arg Int(std::int32_t value);
Arg Handle(std::uint32_t value);
Arg Float(float value);
Arg Bool(bool value);
Arg Text(std::string_view text);
Arg Out();  // an out-argument: an address of the plug-in's

std::string Call(std::string_view name, const std::vector<Arg>& args = {});
std::string Describe(const sim::NativeEvent& call);
std::vector<std::string> Describe(const Calls& calls);

// The three calls that open every frame.
std::vector<std::string> PlayerLookup();
// Appends the calls of `more` to `calls`.
void Append(std::vector<std::string>& calls, const std::vector<std::string>& more);

// The status bars' eleven calls, with the bars' centres and widths worked out
// from the values shown.
std::vector<std::string> StatusBars(float shownHealth, float armour, float meter);
// What a running special ability sends in a frame, and what its end sends.
std::vector<std::string> Running(float timeScale);
std::vector<std::string> Ended();
std::string WantedQuestion(std::int32_t level);

// Names a case of a table after its `name` field.
struct CaseName {
  template <typename Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& tested) const {
    return tested.param.name;
  }
};

class OverlayTest : public PluginTest {
 protected:
  void SetUp() override;

  // Runs the frame that switches the overlay on; F4 is up again from the next frame.
  void SwitchOverlayOn() { RunFrame({f4Key}); }
  // The health and armour GET_CHAR_HEALTH and GET_CHAR_ARMOUR write for the player.
  void SetCharacter(std::int32_t health, std::int32_t armour);
  // The handle the latest GET_TEXTURE for this texture returned.
  std::uint32_t LatestTexture(std::string_view texture) const;
  // The compass arrow and a wanted star, drawn with the latest textures.
  std::string Arrow(float rotation) const;
  std::string Star(float x) const;
  // The calls of the last frame that come after the first call of the given name.
  Calls LastFrameCallsAfter(std::string_view name) const;

 private:
  std::uint32_t dictionariesLoaded_ = 0;
  std::uint32_t texturesFetched_ = 0;
};

}  // namespace halvenor_test
