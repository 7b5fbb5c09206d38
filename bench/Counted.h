// Fixed amounts of work for callgrind: instruction counts are gathered only
// while a workload runs its measured part.
#pragma once

#include <ostream>
#include <string_view>

// Runs the named workload with callgrind collecting around its measured part
// and describes on `out` what was measured. Returns false for an unknown name.
bool RunCounted(std::string_view name, int repeats, std::ostream& out);
