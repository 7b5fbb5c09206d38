// What a run tells of the handles the plug-in passes around: for each texture,
// dictionary, camera, character or player index the world handed out, which
// native handed it out first, at which frame, and for what ("texture
// RADAR_LEVEL of dictionary 0x...", "camera of CREATE_CAM"), read in the
// index's pass so that the page can say what a handle argument is.
#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <set>
#include <string>
#include <string_view>

#include "sim/view/EventHead.h"

namespace sim::view {

class RunHandles {
 public:
  RunHandles() = default;
  // As an index file keeps them.
  explicit RunHandles(std::map<std::uint32_t, std::string> handles)
      : handles_(std::move(handles)) {}

  // Lines in the order of the trace. Throws std::runtime_error for a line of
  // a handle-making native that is not as the trace writes it.
  void Add(const EventHead& head, std::string_view line);

  // {"4096": "player character: GET_PLAYER_CHAR, frame 0", ...}
  nlohmann::json Described() const;
  const std::map<std::uint32_t, std::string>& Handles() const { return handles_; }

 private:
  // A run hands out few handles; a plug-in that makes one every frame is
  // described up to this many.
  static constexpr std::size_t kept = 4096;
  std::map<std::uint32_t, std::string> handles_;
  // Handle-making lines already read, without their frame number: the same
  // call again (the player's character every frame) makes no new handle.
  std::set<std::string, std::less<>> seen_;
};

}  // namespace sim::view
