// The host's answer to one request, read from the recording's line of it: the
// result, the values written through out-arguments, a key's state. Read by the
// kinds of the request the plug-in makes now, in one pass over the line and
// without building it as JSON, since a replay reads every line of a recording.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "natives/NativeContext.h"
#include "sim/scripthook/NativeCatalogue.h"

namespace sim {

struct NativeAnswer {
  // Slot 0 after the call; none for a native without a result.
  std::optional<std::uint32_t> result;
  // By slot: what the host wrote through an out-argument; none where it wrote nothing.
  std::array<std::optional<std::uint32_t>, maxNativeArgs> written{};
  // What the world reported wrong with the call; empty when nothing.
  std::string error;
};

// The line is not JSON this reader follows, or lacks the answer the request
// needs: what.
class AnswerError : public std::invalid_argument {
 public:
  using std::invalid_argument::invalid_argument;
};

// Throws AnswerError when the line has no result for a native with one (and
// no error), or an out-argument without its {"out": V}, or a value that does
// not fit its kind.
NativeAnswer ReadNativeAnswer(std::string_view line, const NativeInfo& native);

// Throws AnswerError when the line has no "down" of true or false.
bool ReadKeyDown(std::string_view line);

}  // namespace sim
