// Reads a scenario from its TOML file (the keys are described in docs/scenarios.md).
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

#include "sim/world/Scenario.h"

namespace sim {

// "FILE:LINE:COLUMN: KEY: what is wrong" (the key left out where the file's syntax is at fault).
class ScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

Scenario LoadScenario(const std::filesystem::path& path);
// The same from text, errors naming fileName.
Scenario ParseScenario(std::string_view text, std::string_view fileName);

}  // namespace sim
