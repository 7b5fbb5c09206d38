// The keys the plug-in listens to: their virtual-key codes and the names that
// scenario files give them, the one table of them outside the plug-in.
#pragma once

#include <string_view>

namespace sim {

inline constexpr int rightMouseButtonKey = 0x02;
inline constexpr int tabKey = 0x09;
inline constexpr int f3Key = 0x72;
inline constexpr int f4Key = 0x73;

struct ScenarioKey {
  int code;
  std::string_view name;  // as a scenario's [[input]] key names it
};

// Every key a scenario can hold, in the order of their codes.
inline constexpr ScenarioKey scenarioKeys[] = {
    {rightMouseButtonKey, "RIGHT_MOUSE"}, {tabKey, "TAB"}, {f3Key, "F3"}, {f4Key, "F4"}};

}  // namespace sim
