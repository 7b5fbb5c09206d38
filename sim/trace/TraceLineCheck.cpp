#include "sim/trace/TraceLineCheck.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "sim/trace/WrittenLineCheck.h"

namespace sim {

namespace {

static_assert(maxTraceLineDepth == 16, "the reason below names the depth");
constexpr std::string_view tooDeep = "nested deeper than the 16 levels a trace line may have";

// The bytes that stand for themselves inside a JSON string.
constexpr std::array<bool, 256> PlainInString() {
  std::array<bool, 256> plain{};
  for (int byte = 0x20; byte < 0x80; ++byte) {
    plain[byte] = byte != '"' && byte != '\\';
  }
  return plain;
}
constexpr std::array<bool, 256> plainInString = PlainInString();

// Which top-level member a value belongs to, where the check notes it.
enum class Member : unsigned char { Other, Frame, Event, Name };

// A recursive descent over the JSON grammar as the library reads it: RFC 8259,
// with well-formed UTF-8 in strings, paired surrogate escapes and numbers that
// a double holds. Recursion stops at maxTraceLineDepth.
class LineScanner {
 public:
  explicit LineScanner(std::string_view line)
      : begin_(line.data()), at_(line.data()), end_(line.data() + line.size()) {}

  TraceLineCheck Check() {
    if (at_ == end_ || *at_ != '{') {
      Fault("not a JSON object (a trace line starts with '{')");
    } else if (Object(1) && at_ != end_) {
      Fault("a byte after the line's JSON object");
    }
    if (result_.escaped) {
      result_.frame.reset();
      result_.kind.reset();
      result_.name.reset();
    }
    return result_;
  }

 private:
  bool Fault(std::string_view problem) {
    result_.problem = problem;
    result_.column = static_cast<std::size_t>(at_ - begin_) + 1;
    return false;
  }

  bool AtEnd() const { return at_ == end_; }
  unsigned char Byte() const { return static_cast<unsigned char>(*at_); }

  void SkipSpace() {
    while (!AtEnd() && (*at_ == ' ' || *at_ == '\t' || *at_ == '\r' || *at_ == '\n')) {
      ++at_;
    }
  }

  bool Expect(char wanted, std::string_view problem) {
    SkipSpace();
    if (AtEnd() || *at_ != wanted) {
      return Fault(AtEnd() ? "not JSON: the line ends before its JSON does" : problem);
    }
    ++at_;
    SkipSpace();
    return true;
  }

  bool Value(int depth, Member member) {
    if (AtEnd()) {
      return Fault("not JSON: the line ends before its JSON does");
    }
    switch (*at_) {
      case '{':
        return Other(member) && Object(depth + 1);
      case '[':
        return Other(member) && Array(depth + 1);
      case '"':
        return MemberString(member);
      case 't':
        return Other(member) && Literal("true");
      case 'f':
        return Other(member) && Literal("false");
      case 'n':
        return Other(member) && Literal("null");
      default:
        return Number(member);
    }
  }

  bool Object(int depth) {
    if (depth > maxTraceLineDepth) {
      return Fault(tooDeep);
    }
    ++at_;
    SkipSpace();
    if (!AtEnd() && *at_ == '}') {
      ++at_;
      return true;
    }
    for (;;) {
      if (AtEnd() || *at_ != '"') {
        return Fault(AtEnd() ? "not JSON: the line ends before its JSON does"
                             : "not JSON: expected a member's name");
      }
      const char* name = at_ + 1;
      bool escaped = false;
      if (!String(escaped)) {
        return false;
      }
      Member member =
          depth == 1 ? TopLevel(std::string_view(name, at_ - 1), escaped) : Member::Other;
      if (!Expect(':', "not JSON: expected ':' after a member's name") || !Value(depth, member)) {
        return false;
      }
      SkipSpace();
      if (!AtEnd() && *at_ == ',') {
        ++at_;
        SkipSpace();
        continue;
      }
      if (!AtEnd() && *at_ == '}') {
        ++at_;
        return true;
      }
      return Fault(AtEnd() ? "not JSON: the line ends before its JSON does"
                           : "not JSON: expected ',' or '}'");
    }
  }

  bool Array(int depth) {
    if (depth > maxTraceLineDepth) {
      return Fault(tooDeep);
    }
    ++at_;
    SkipSpace();
    if (!AtEnd() && *at_ == ']') {
      ++at_;
      return true;
    }
    for (;;) {
      if (!Value(depth, Member::Other)) {
        return false;
      }
      SkipSpace();
      if (!AtEnd() && *at_ == ',') {
        ++at_;
        SkipSpace();
        continue;
      }
      if (!AtEnd() && *at_ == ']') {
        ++at_;
        return true;
      }
      return Fault(AtEnd() ? "not JSON: the line ends before its JSON does"
                           : "not JSON: expected ',' or ']'");
    }
  }

  Member TopLevel(std::string_view name, bool escaped) {
    if (escaped) {
      result_.escaped = true;
      return Member::Other;
    }
    if (name == "frame") {
      return Member::Frame;
    }
    if (name == "event") {
      return Member::Event;
    }
    return name == "name" ? Member::Name : Member::Other;
  }

  // A value of another type than the member's own.
  bool Other(Member member) {
    if (member == Member::Frame) {
      result_.frame.reset();
    } else if (member == Member::Event) {
      result_.kind.reset();
    } else if (member == Member::Name) {
      result_.name.reset();
    }
    return true;
  }

  bool MemberString(Member member) {
    const char* text = at_ + 1;
    bool escaped = false;
    if (!String(escaped)) {
      return false;
    }
    if (member != Member::Event && member != Member::Name) {
      return Other(member);
    }
    result_.escaped = result_.escaped || escaped;
    std::optional<std::string_view>& value = member == Member::Event ? result_.kind : result_.name;
    value = std::string_view(text, static_cast<std::size_t>(at_ - 1 - text));
    return true;
  }

  bool Literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() ||
        std::memcmp(at_, word.data(), word.size()) != 0) {
      return Fault("not JSON: not a JSON value");
    }
    at_ += word.size();
    return true;
  }

  // At the opening quote; ends past the closing one.
  bool String(bool& escaped) {
    ++at_;
    for (;;) {
      while (!AtEnd() && plainInString[Byte()]) {
        ++at_;
      }
      if (AtEnd()) {
        return Fault("not JSON: the line ends inside a string");
      }
      if (*at_ == '"') {
        ++at_;
        return true;
      }
      if (*at_ == '\\') {
        escaped = true;
        if (!Escape()) {
          return false;
        }
      } else if (Byte() < 0x20) {
        return Fault("not JSON: a control byte in a string (JSON escapes them)");
      } else if (!Utf8()) {
        return false;
      }
    }
  }

  bool Escape() {
    ++at_;
    if (AtEnd()) {
      return Fault("not JSON: the line ends inside a string");
    }
    if (std::strchr("\"\\/bfnrt", *at_) != nullptr && *at_ != '\0') {
      ++at_;
      return true;
    }
    if (*at_ != 'u') {
      return Fault("not JSON: an escape JSON does not have");
    }
    std::uint32_t unit = 0;
    if (!Hex4(unit)) {
      return false;
    }
    if (unit >= 0xdc00 && unit <= 0xdfff) {
      return Fault("not JSON: a low surrogate escape without a high one before it");
    }
    if (unit < 0xd800 || unit > 0xdbff) {
      return true;
    }
    if (end_ - at_ < 2 || at_[0] != '\\' || at_[1] != 'u') {
      return Fault("not JSON: a high surrogate escape without a low one after it");
    }
    ++at_;
    if (!Hex4(unit)) {
      return false;
    }
    if (unit < 0xdc00 || unit > 0xdfff) {
      return Fault("not JSON: a high surrogate escape without a low one after it");
    }
    return true;
  }

  // At the 'u' of \uXXXX; ends past its digits.
  bool Hex4(std::uint32_t& unit) {
    ++at_;
    if (end_ - at_ < 4) {
      return Fault("not JSON: the line ends inside a string");
    }
    auto [end, error] = std::from_chars(at_, at_ + 4, unit, 16);
    if (error != std::errc() || end != at_ + 4) {
      return Fault("not JSON: \\u without four hex digits");
    }
    at_ += 4;
    return true;
  }

  // Well-formed UTF-8: no overlong form, no surrogate, nothing past U+10FFFF.
  bool Utf8() {
    const unsigned char lead = Byte();
    unsigned char low = 0x80;
    unsigned char high = 0xbf;
    int following = 0;
    if (lead >= 0xc2 && lead <= 0xdf) {
      following = 1;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      following = 2;
      low = lead == 0xe0 ? 0xa0 : 0x80;
      high = lead == 0xed ? 0x9f : 0xbf;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      following = 3;
      low = lead == 0xf0 ? 0x90 : 0x80;
      high = lead == 0xf4 ? 0x8f : 0xbf;
    } else {
      return Fault("not JSON: invalid UTF-8 in a string");
    }
    ++at_;
    for (int i = 0; i < following; ++i, ++at_, low = 0x80, high = 0xbf) {
      if (AtEnd() || Byte() < low || Byte() > high) {
        return Fault("not JSON: invalid UTF-8 in a string");
      }
    }
    return true;
  }

  bool Digits() {
    const char* start = at_;
    while (!AtEnd() && *at_ >= '0' && *at_ <= '9') {
      ++at_;
    }
    return at_ != start;
  }

  bool Number(Member member) {
    const char* start = at_;
    const bool negative = *at_ == '-';
    at_ += negative ? 1 : 0;
    if (AtEnd() || *at_ < '0' || *at_ > '9') {
      return Fault("not JSON: not a JSON value");
    }
    if (*at_ == '0') {
      ++at_;
    } else {
      Digits();
    }
    const std::size_t integerDigits = static_cast<std::size_t>(at_ - start) - (negative ? 1 : 0);
    bool integer = true;
    if (!AtEnd() && *at_ == '.') {
      ++at_;
      integer = false;
      if (!Digits()) {
        return Fault("not JSON: a number without digits after its point");
      }
    }
    std::uint64_t exponent = 0;
    bool exponentUp = true;
    if (!AtEnd() && (*at_ == 'e' || *at_ == 'E')) {
      ++at_;
      integer = false;
      if (!AtEnd() && (*at_ == '+' || *at_ == '-')) {
        exponentUp = *at_++ == '+';
      }
      const char* digits = at_;
      if (!Digits()) {
        return Fault("not JSON: a number without digits in its exponent");
      }
      // Past a million the exponent only says "huge" or "tiny".
      for (; digits != at_ && exponent < 1'000'000; ++digits) {
        exponent = exponent * 10 + static_cast<std::uint64_t>(*digits - '0');
      }
    }
    const std::string_view token(start, static_cast<std::size_t>(at_ - start));
    if (member == Member::Frame) {
      std::uint64_t whole = 0;
      const bool fits =
          integer && !negative &&
          std::from_chars(token.data(), token.data() + token.size(), whole).ec == std::errc();
      result_.frame = fits ? std::optional(whole) : std::nullopt;
    } else {
      Other(member);
    }
    // The library reads a number no 64-bit integer holds as a double and
    // refuses one that is too large for it; below 10^308 none is.
    const bool mayOverflow = exponentUp ? integerDigits + exponent >= 308 : integerDigits >= 308;
    if (mayOverflow && std::isinf(std::strtod(std::string(token).c_str(), nullptr))) {
      return Fault("not JSON: a number too large for a double");
    }
    return true;
  }

  const char* begin_;
  const char* at_;
  const char* end_;
  TraceLineCheck result_;
};

}  // namespace

TraceLineCheck CheckTraceLine(std::string_view line) {
  if (std::optional<TraceLineCheck> written = CheckWrittenLine(line)) {
    return *written;
  }
  return LineScanner(line).Check();
}

TraceLineCheck CheckAnyTraceLine(std::string_view line) {
  return LineScanner(line).Check();
}

}  // namespace sim
