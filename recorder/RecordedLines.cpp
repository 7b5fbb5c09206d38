/*
 * Builds each recorded event as one JSON object, appended piece by piece to a caller's buffer.
 * Every helper takes the current write position and returns the next one, so calls nest and the
 * innermost writes first. Nothing here checks the space left or adds a terminating zero: the
 * caller provides maxRecordedLineBytes and uses the returned end. Native calls must be formatted
 * while their text and out-argument addresses are still valid, because the values are read through
 * them here.
 */
#include "recorder/RecordedLines.h"

#include "sim/trace/DecimalDigits.h"
#include "sim/trace/ShortestFloat.h"

namespace {

using sim::PutShortestFloat;
using sim::PutUnsigned;

// The array size counts the literal's terminating zero, which is left out of the copy and of the
// advance.
template <size_t size>
char* Put(char* out, const char (&literal)[size]) {
  __builtin_memcpy(out, literal, size - 1);
  return out + size - 1;
}

// The magnitude is formed in unsigned arithmetic because negating the lowest int32_t would
// overflow. For -2147483648 the subtraction gives 2147483648, written after the minus sign.
char* PutInt(char* out, int32_t value) {
  if (value < 0) {
    *out++ = '-';
  }
  return PutUnsigned(out,
                     value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value));
}

char* PutBool(char* out, bool value) {
  return value ? Put(out, "true") : Put(out, "false");
}

constexpr char hexDigits[] = "0123456789abcdef";

// Always eight digits, highest first and in quotes: 42 becomes "0x0000002a".
char* PutHexWord(char* out, uint32_t word) {
  out = Put(out, "\"0x");
  for (int shift = 28; shift >= 0; shift -= 4) {
    *out++ = hexDigits[(word >> shift) & 15u];
  }
  *out++ = '"';
  return out;
}

// JSON has no number for NaN and the infinities: they are strings.
char* PutFloat(char* out, float value) {
  // All eight exponent bits set means infinity or NaN; the test on bits does not depend on
  // floating-point comparison settings.
  bool finite = (__builtin_bit_cast(uint32_t, value) & 0x7f800000u) != 0x7f800000u;
  if (finite) {
    return PutShortestFloat(out, value);
  }
  *out++ = '"';
  out = PutShortestFloat(out, value);
  *out++ = '"';
  return out;
}

// '"', '\\' and control bytes escaped as the trace escapes them; other bytes
// as they are.
char* PutText(char* out, const char* text) {
  *out++ = '"';
  for (uint32_t at = 0; text[at] != '\0' && at < maxRecordedTextBytes; ++at) {
    // As unsigned, bytes from 0x80 up do not turn negative and get mistaken for control bytes.
    auto byte = static_cast<unsigned char>(text[at]);
    if (byte >= 0x20 && byte != '"' && byte != '\\') {
      *out++ = static_cast<char>(byte);
      continue;
    }
    *out++ = '\\';
    switch (byte) {
      case '\b':
        *out++ = 'b';
        break;
      case '\t':
        *out++ = 't';
        break;
      case '\n':
        *out++ = 'n';
        break;
      case '\f':
        *out++ = 'f';
        break;
      case '\r':
        *out++ = 'r';
        break;
      case '"':
      case '\\':
        *out++ = static_cast<char>(byte);
        break;
      default:
        // The backslash is already out, so byte 0x1b adds u001b.
        out = Put(out, "u00");
        *out++ = hexDigits[byte >> 4];
        *out++ = hexDigits[byte & 15u];
    }
  }
  *out++ = '"';
  return out;
}

char* PutFrame(char* out, uint64_t frame) {
  return PutUnsigned(Put(out, "{\"frame\":"), frame);
}

// The slots list shows raw words, but a pointer is replaced by a fixed word; what it points at
// goes into the args list through PutArg.
char* PutSlot(char* out, SlotKind kind, uint32_t word) {
  if (kind == SlotKind::Text) {
    return Put(out, "\"text\"");
  }
  return IsOutKind(kind) ? Put(out, "\"out\"") : PutHexWord(out, word);
}

// An out-argument's value is read through its address after the call.
char* PutOutValue(char* out, SlotKind kind, uint32_t address) {
  // Slots are 32 bits wide, so the address is widened to pointer size before the cast.
  const void* variable = reinterpret_cast<const void*>(static_cast<uintptr_t>(address));
  out = Put(out, "{\"out\":");
  if (kind == SlotKind::OutInt) {
    out = PutInt(out, *static_cast<const int32_t*>(variable));
  } else if (kind == SlotKind::OutFloat) {
    out = PutFloat(out, *static_cast<const float*>(variable));
  } else {
    out = PutUnsigned(out, *static_cast<const uint32_t*>(variable));
  }
  *out++ = '}';
  return out;
}

char* PutArg(char* out, SlotKind kind, uint32_t word) {
  switch (kind) {
    case SlotKind::Int:
      return PutInt(out, static_cast<int32_t>(word));
    case SlotKind::Float:
      return PutFloat(out, __builtin_bit_cast(float, word));
    case SlotKind::Bool:
      // Only the low byte carries the bool: 0x00000100 is false, 0x00000101 true.
      return PutBool(out, (word & 0xffu) != 0);
    case SlotKind::Text:
      return PutText(out, reinterpret_cast<const char*>(static_cast<uintptr_t>(word)));
    case SlotKind::OutInt:
    case SlotKind::OutFloat:
    case SlotKind::OutHandle:
      return PutOutValue(out, kind, word);
    case SlotKind::Uint:
      // Unsigned words leave the switch for the plain number below.
      break;
  }
  return PutUnsigned(out, word);
}

char* PutResult(char* out, ResultKind kind, uint32_t word) {
  switch (kind) {
    case ResultKind::Int:
      return PutInt(out, static_cast<int32_t>(word));
    case ResultKind::Bool:
      return PutBool(out, (word & 0xffu) != 0);
    case ResultKind::Uint:
      return PutUnsigned(out, word);
    case ResultKind::None:
      break;
  }
  return Put(out, "null");
}

}  // namespace

char* PutRecordingHeader(char* out, const char* recorderVersion) {
  out = Put(
      out, "{\"event\":\"header\",\"format\":\"halvenor-trace\",\"version\":\"1.1\",\"recorder\":");
  // Written as text so that quotes or backslashes in the version are escaped.
  out = PutText(out, recorderVersion);
  *out++ = '}';
  return out;
}

// Lists are written with a comma after every entry, the last one then taken
// back by the closing bracket.
char* PutNativeLine(char* out, const RecordedCall& call) {
  out = Put(PutFrame(out, call.frame), ",\"event\":\"native\",\"name\":");
  out = call.name != nullptr ? PutText(out, call.name) : Put(out, "null");
  out = Put(PutHexWord(Put(out, ",\"hash\":"), call.hash), ",\"slots\":[");
  for (uint32_t slot = 0; slot < call.count; ++slot) {
    out = PutSlot(out, call.kinds[slot], call.asFilled[slot]);
    *out++ = ',';
  }
  // With no slots there is no comma, and stepping back would erase the opening bracket.
  out -= call.count != 0 ? 1 : 0;
  out = Put(out, "],\"args\":[");
  for (uint32_t slot = 0; slot < call.count; ++slot) {
    out = PutArg(out, call.kinds[slot], call.asFilled[slot]);
    *out++ = ',';
  }
  out -= call.count != 0 ? 1 : 0;
  out = PutResult(Put(out, "],\"result\":"), call.resultKind, call.result);
  *out++ = '}';
  return out;
}

char* PutKeyLine(char* out, uint64_t frame, int virtualKey, short state) {
  out = PutInt(Put(PutFrame(out, frame), ",\"event\":\"key\",\"code\":"), virtualKey);
  // The sign bit of the 16-bit key state means down: -32768 gives true, 1 gives false.
  out = PutBool(Put(out, ",\"down\":"), state < 0);
  *out++ = '}';
  return out;
}

char* PutWaitLine(char* out, uint64_t frame, unsigned int milliseconds) {
  out = PutUnsigned(Put(PutFrame(out, frame), ",\"event\":\"wait\",\"ms\":"),
                    static_cast<uint32_t>(milliseconds));
  *out++ = '}';
  return out;
}
