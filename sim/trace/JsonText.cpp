#include "sim/trace/JsonText.h"

#include <array>
#include <bit>

namespace sim {

namespace {

// "00" to "ff", each pair at twice its value.
constexpr std::array<char, 512> hexPairs = [] {
  constexpr char digits[] = "0123456789abcdef";
  std::array<char, 512> pairs{};
  for (int value = 0; value < 256; ++value) {
    pairs[2 * value] = digits[value >> 4];
    pairs[2 * value + 1] = digits[value & 15];
  }
  return pairs;
}();

char* PutHexByte(char* out, std::uint32_t byte) {
  std::memcpy(out, &hexPairs[2 * byte], 2);
  return out + 2;
}

// Printable ASCII but for '"' and '\\', and DEL, which the library leaves as it is.
bool IsPlain(unsigned char byte) {
  return byte >= 0x20 && byte < 0x80 && byte != '"' && byte != '\\';
}

char* PutEscapedAscii(char* out, unsigned char byte) {
  *out++ = '\\';
  switch (byte) {
    case '\b':
      *out++ = 'b';
      return out;
    case '\t':
      *out++ = 't';
      return out;
    case '\n':
      *out++ = 'n';
      return out;
    case '\f':
      *out++ = 'f';
      return out;
    case '\r':
      *out++ = 'r';
      return out;
    case '"':
    case '\\':
      *out++ = static_cast<char>(byte);
      return out;
    default:
      return PutHexByte(Put(out, "u00"), byte);
  }
}

// The length of the well-formed UTF-8 sequence of 2 to 4 bytes at `text`, or 0
// when there is none; then `covered` is set to the bytes one replacement stands
// for: a byte that cannot begin a sequence, or the beginning of one up to the
// byte that breaks it or the end of the text.
std::size_t SequenceLength(const unsigned char* text, std::size_t left, std::size_t& covered) {
  unsigned char lead = text[0];
  std::size_t length = 0;
  unsigned char low = 0x80;  // the second byte's range, narrower after some leads
  unsigned char high = 0xbf;
  if (lead >= 0xc2 && lead <= 0xdf) {
    length = 2;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    length = 3;
    low = lead == 0xe0 ? 0xa0 : low;    // no overlong forms
    high = lead == 0xed ? 0x9f : high;  // no surrogates
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    length = 4;
    low = lead == 0xf0 ? 0x90 : low;    // no overlong forms
    high = lead == 0xf4 ? 0x8f : high;  // nothing above U+10FFFF
  } else {
    covered = 1;
    return 0;
  }
  for (std::size_t at = 1; at < length; ++at) {
    bool inRange =
        at < left && text[at] >= (at == 1 ? low : 0x80) && text[at] <= (at == 1 ? high : 0xbf);
    if (!inRange) {
      covered = at;
      return 0;
    }
  }
  return length;
}

// The texts of the floats written lately, by their bits: a run repeats many
// values line after line (the layout of what is drawn each frame, colours, a
// camera at rest), and about half the floats of a trace are found here. Each
// entry starts as +0, which is only ever looked up in its own entry.
struct FloatText {
  std::uint32_t bits = 0;
  std::uint32_t size = 1;
  char text[maxFloatChars] = {'0'};
};
constexpr int recentFloatBits = 10;
thread_local std::array<FloatText, std::size_t{1} << recentFloatBits> recentFloats;

char* PutRecalledFloat(char* out, float value) {
  auto bits = std::bit_cast<std::uint32_t>(value);
  FloatText& entry = recentFloats[(bits * 2654435761u) >> (32 - recentFloatBits)];
  if (entry.bits != bits) {
    entry.bits = bits;
    entry.size = static_cast<std::uint32_t>(PutShortestFloat(entry.text, value) - entry.text);
  }
  std::memcpy(out, entry.text, maxFloatChars);
  return out + entry.size;
}

}  // namespace

char* PutFloat(char* out, float value) {
  bool finite = (std::bit_cast<std::uint32_t>(value) & 0x7f800000u) != 0x7f800000u;
  if (finite) {
    return PutRecalledFloat(out, value);
  }
  *out++ = '"';
  out = PutShortestFloat(out, value);
  *out++ = '"';
  return out;
}

char* PutHexWord(char* out, std::uint32_t word) {
  out = Put(out, "\"0x");
  out = PutHexByte(out, word >> 24);
  out = PutHexByte(out, (word >> 16) & 0xffu);
  out = PutHexByte(out, (word >> 8) & 0xffu);
  out = PutHexByte(out, word & 0xffu);
  *out++ = '"';
  return out;
}

char* PutString(char* out, std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t size = text.size();
  *out++ = '"';
  for (std::size_t at = 0; at < size;) {
    unsigned char byte = bytes[at];
    if (IsPlain(byte)) {
      *out++ = static_cast<char>(byte);
      ++at;
    } else if (byte < 0x80) {
      out = PutEscapedAscii(out, byte);
      ++at;
    } else {
      std::size_t covered = 0;
      std::size_t length = SequenceLength(bytes + at, size - at, covered);
      if (length != 0) {
        std::memcpy(out, bytes + at, length);
        out += length;
        at += length;
      } else {
        out = Put(out, "\xef\xbf\xbd");
        at += covered;
      }
    }
  }
  *out++ = '"';
  return out;
}

}  // namespace sim
