// Exit statuses of halvenor-sim's commands, as diff and cmp have them.
#pragma once

#include <cstdio>
#include <string>

namespace sim {

constexpr int exitSame = 0;
constexpr int exitDiffers = 1;
constexpr int exitTrouble = 2;

// One line on standard error: "halvenor-sim: MESSAGE".
inline int ReportTrouble(const std::string& message) {
  std::fprintf(stderr, "halvenor-sim: %s\n", message.c_str());
  return exitTrouble;
}

}  // namespace sim
