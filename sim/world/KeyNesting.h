// A bound on how deep a TOML text nests tables, checked before the TOML reader
// builds (and, recursively, destroys) a table for every part of a dotted key.
#pragma once

#include <cstddef>
#include <string_view>

namespace sim {

// The TOML reader's own bound on arrays and inline tables inside each other.
inline constexpr std::size_t maxKeyNesting = 256;

// Throws ScenarioError "FILE:LINE:COLUMN: exceeded maximum nested value depth
// of 256 (...)" at the first key nested deeper, counting the parts of dotted
// keys and table headers and the brackets around them.
void CheckKeyNesting(std::string_view text, std::string_view fileName);

}  // namespace sim
