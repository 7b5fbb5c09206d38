// Where two runs first part: what the two-run view marks on its timeline and
// goes to. The engine behind it is halvenor-sim diff's once that is in the
// tree; until then a plain comparison of the traces' events as JSON values.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace sim::view {

struct FirstDivergence {
  std::uint64_t frame = 0;
  std::uint64_t eventInFrame = 0;  // counting from 0 among the frame's lines
  std::string field;               // "args[1].out"; empty when one trace ends first
  std::string side;                // "answer" (the world's) or "request" (the plug-in's)
  std::string summary;             // one line for the page
};

// Nothing when the traces hold the same events. Throws std::runtime_error
// naming the file and line that cannot be read as a trace event.
std::optional<FirstDivergence> FindFirstDivergence(const std::filesystem::path& traceA,
                                                   const std::filesystem::path& traceB);

}  // namespace sim::view
