// A scenario written back as the TOML file that reads as it: every value
// exactly (floats in the fewest digits that read back to the same float), the
// input and changes in their order, each with a comment where one is given.
#pragma once

#include <string>
#include <vector>

#include "sim/world/Scenario.h"

namespace sim {

// A comment for each of the scenario's inputs and changes, by their place; an
// empty one, or one past the list, writes none.
struct ScenarioComments {
  std::vector<std::string> input;
  std::vector<std::string> changes;
};

std::string ScenarioText(const Scenario& scenario, const ScenarioComments& comments);

}  // namespace sim
