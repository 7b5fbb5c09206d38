// A comparison of two traces as one JSON object: the diff command's --json
// output, and what a viewer shows of it (docs/diff.md lists the fields).
#pragma once

#include <nlohmann/json.hpp>

#include "sim/diff/TraceDiff.h"

namespace sim {

nlohmann::json DiffJson(const TraceDiff& diff);

}  // namespace sim
