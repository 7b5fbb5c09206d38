// The fast look at a trace line as the trace writer writes it: a JSON object
// with no whitespace, no \u escape and ASCII text only. Such a line is checked
// in one pass without building anything, its top-level "frame", "event" and
// "name" noted as views into it. Any other line, well-formed or not, is left
// to the full scanner, so that its verdict and its words stay that scanner's.
#pragma once

#include <optional>
#include <string_view>

#include "sim/trace/TraceLineCheck.h"

namespace sim {

// None when the line is not certainly sound and of that plain form.
std::optional<TraceLineCheck> CheckWrittenLine(std::string_view line);

}  // namespace sim
