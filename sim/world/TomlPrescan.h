// What a scenario file must not hold when it reaches the TOML reader, checked
// first: tables nested deeper than its bound (it builds, and recursively
// destroys, a table for every part of a dotted key, with no bound of its own),
// and characters beyond ASCII outside comments (its test for Unicode spaces
// reaches an unreachable point for some of them). A scenario's keys and values
// are ASCII.
#pragma once

#include <cstddef>
#include <string_view>

namespace sim {

// The TOML reader's own bound on arrays and inline tables inside each other.
inline constexpr std::size_t maxKeyNesting = 256;

// Throws ScenarioError "FILE:LINE:COLUMN: ..." at the first key nested deeper
// than maxKeyNesting, counting the parts of dotted keys and table headers and
// the brackets around them, or at the first byte beyond ASCII outside a comment.
void PrescanToml(std::string_view text, std::string_view fileName);

}  // namespace sim
