/*
 * Wraps a name in single quotes, closing and reopening them around each quote or control
 * character.
 */
#include "sim/trace/QuotedName.h"

namespace sim {

namespace {

// A control character in the shell's $'...' form.
std::string Escaped(unsigned char c) {
  switch (c) {
    case '\n':
      return "\\n";
    case '\t':
      return "\\t";
    case '\r':
      return "\\r";
    default: {
      constexpr char digits[] = "0123456789abcdef";
      return {'\\', 'x', digits[c >> 4], digits[c & 0xf]};
    }
  }
}

}  // namespace

std::string QuotedName(std::string_view name) {
  std::string quoted = "'";
  for (const char c : name) {
    // Unsigned, so bytes from 0x80 up don't compare as negative and UTF-8 passes unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (c == '\'') {
      quoted += "'\\''";
    } else if (byte < 0x20 || byte == 0x7f) {
      // A newline between a and b gives 'a'$'\n''b'.
      quoted += "'$'" + Escaped(byte) + "''";
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace sim
