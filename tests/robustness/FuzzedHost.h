// A host whose every answer a byte string decides: for each native call, the
// vector fix-ups it reports, and for each value it hands back, an ordinary
// world value, 0, a negative, a huge value, NaN, an infinity, or nothing at all.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>

#include "sim/scripthook/Host.h"

namespace halvenor_robust {

// The input, answers read from the front and frames from the back, so that a
// change to one answer leaves the keys of later frames where they were. Once
// the two ends meet every byte reads 0.
class InputBytes {
 public:
  InputBytes(const std::uint8_t* data, std::size_t size) : data_(data), end_(size) {}
  std::uint8_t Next() { return at_ < end_ ? data_[at_++] : 0; }
  std::uint8_t NextFromBack() { return at_ < end_ ? data_[--end_] : 0; }
  bool Exhausted() const { return at_ >= end_; }

 private:
  const std::uint8_t* data_;
  std::size_t at_ = 0;
  std::size_t end_;
};

// What the game would hold, and what the host has told the plug-in so far.
struct FuzzWorld {
  std::uint32_t timerA = 0;
  std::uint32_t timerB = 0;
  float timeScale = 1.0f;
  std::optional<std::string> filter;
  bool scriptedCamsActive = false;
  std::set<std::uint32_t> liveScriptedCams;
  std::uint32_t nextScriptedCam = 0x700;
  std::uint32_t armour = 0;
  std::array<float, 3> ped{100.0f, 200.0f, 12.5f};
  std::uint32_t randomDraws = 0;
  std::uint32_t textures = 0;

  // Every position written so far was finite.
  bool positionsFinite = true;
  // TIMERA answers that were not the world's own timer.
  std::uint32_t timerAFaults = 0;
};

// Installs an answer for every native the host knows; frames are run by the caller.
class FuzzedHost {
 public:
  FuzzedHost(sim::Host& host, InputBytes& input);

  FuzzWorld world;

  // Key states and the timers' advance for one frame, from one input byte.
  void BeginFrame(std::uint8_t frameByte);

 private:
  enum class Kind : std::uint8_t { Int, Float, Bool };

  void Install();
  void ReportFixups(sim::NativeCall& call);
  // The value to hand back, or nothing for an answer left unwritten.
  std::optional<std::uint32_t> Decide(Kind kind, std::uint32_t ordinary);
  // Writes an out-argument or the result as decided; true when the ordinary value went.
  bool WriteOut(sim::NativeCall& call, std::uint32_t slot, Kind kind, std::uint32_t ordinary);
  bool WritePosition(sim::NativeCall& call, std::uint32_t slot, float ordinary);
  bool ReturnValue(sim::NativeCall& call, Kind kind, std::uint32_t ordinary);

  sim::Host& host_;
  InputBytes& input_;
  std::array<std::array<std::uint32_t, 4>, 4> fixupTargets_{};
};

}  // namespace halvenor_robust
