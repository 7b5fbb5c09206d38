#include "sim/trace/WrittenLineCheck.h"

#include <emmintrin.h>

#include <array>
#include <cstddef>

namespace sim {

namespace {

// With at most two exponent digits, no number this short overflows a double,
// which the full scanner would refuse.
constexpr std::ptrdiff_t maxNumberChars = 200;
constexpr std::ptrdiff_t maxExponentDigits = 2;
// Up to 19 digits always fit 64 bits; 20 may not, and are left to the full scanner.
constexpr std::ptrdiff_t maxWholeDigits = 19;

// The bytes a string holds as they are: printable ASCII but the quote and the backslash.
constexpr std::array<bool, 256> PlainStringBytes() {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 0x80; ++c) {
    plain[static_cast<std::size_t>(c)] = c != '"' && c != '\\';
  }
  return plain;
}
constexpr std::array<bool, 256> plainStringByte = PlainStringBytes();

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Where the bytes a string holds as they are end: SSE2, sixteen at a time.
[[gnu::always_inline]] inline const char* PlainStringRun(const char* p, const char* end) {
  const __m128i quote = _mm_set1_epi8('"');
  const __m128i backslash = _mm_set1_epi8('\\');
  // Signed: the bytes from 0x80 up are below the space too.
  const __m128i space = _mm_set1_epi8(' ');
  for (; end - p >= 16; p += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    const __m128i stop =
        _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, quote), _mm_cmpeq_epi8(bytes, backslash)),
                     _mm_cmplt_epi8(bytes, space));
    if (const int mask = _mm_movemask_epi8(stop); mask != 0) {
      return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
  }
  while (p != end && plainStringByte[static_cast<unsigned char>(*p)]) {
    ++p;
  }
  return p;
}

// Where a run of decimal digits ends.
[[gnu::always_inline]] inline const char* DigitRun(const char* p, const char* end) {
  const __m128i zero = _mm_set1_epi8('0');
  const __m128i nine = _mm_set1_epi8(9);
  for (; end - p >= 16; p += 16) {
    const __m128i value = _mm_sub_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)), zero);
    const __m128i digit = _mm_cmpeq_epi8(_mm_max_epu8(value, nine), nine);
    if (const int mask = ~_mm_movemask_epi8(digit) & 0xffff; mask != 0) {
      return p + __builtin_ctz(static_cast<unsigned>(mask));
    }
  }
  while (p != end && IsDigit(*p)) {
    ++p;
  }
  return p;
}

// \u is left out: its surrogates have rules of their own.
bool IsShortEscape(char c) {
  return c == '"' || c == '\\' || c == '/' || c == 'b' || c == 'f' || c == 'n' || c == 'r' ||
         c == 't';
}

class Scan {
 public:
  explicit Scan(std::string_view line) : p_(line.data()), end_(line.data() + line.size()) {}

  bool Event(TraceLineCheck& event) {
    if (!Take('{')) {
      return false;
    }
    if (!Take('}')) {
      do {
        // A name with escapes is left to the full scanner, which notes it.
        std::optional<std::string_view> key;
        if (!At('"') || !String(&key) || !key || !Take(':') || !TopField(*key, event)) {
          return false;
        }
      } while (Take(','));
      if (!Take('}')) {
        return false;
      }
    }
    return p_ == end_;
  }

 private:
  bool TopField(std::string_view key, TraceLineCheck& event) {
    if (key == "frame" && p_ != end_ && (IsDigit(*p_) || *p_ == '-')) {
      return Number(&event.frame);
    }
    std::optional<std::string_view>* text = key == "event"  ? &event.kind
                                            : key == "name" ? &event.name
                                                            : nullptr;
    if (key == "frame") {
      event.frame.reset();
    } else if (text != nullptr) {
      text->reset();
      if (At('"')) {
        // A value with escapes would need decoding: left to the full scanner.
        return String(text) && text->has_value();
      }
    }
    return Value();
  }

  // A value with all it holds, its containers followed by a stack of one bit
  // a level (set for an object) rather than by recursion.
  bool Value() {
    std::uint64_t objects = 0;
    int depth = 0;
    for (;;) {
      if (p_ == end_) {
        return false;
      }
      switch (*p_) {
        case '{':
        case '[': {
          // The line's object and the depth open inside it, and this one.
          if (depth + 2 > maxTraceLineDepth) {
            return false;
          }
          const bool object = *p_++ == '{';
          if (Take(object ? '}' : ']')) {
            break;
          }
          ++depth;
          objects = objects << 1 | (object ? 1 : 0);
          if (object && !Key()) {
            return false;
          }
          continue;
        }
        case '"':
          if (!String(nullptr)) {
            return false;
          }
          break;
        case 't':
          if (!Word("true")) {
            return false;
          }
          break;
        case 'f':
          if (!Word("false")) {
            return false;
          }
          break;
        case 'n':
          if (!Word("null")) {
            return false;
          }
          break;
        default:
          if (!Number(nullptr)) {
            return false;
          }
          break;
      }
      if (!AfterElement(objects, depth)) {
        return false;
      }
      if (depth == 0) {
        return true;
      }
    }
  }

  // After a value in depth containers: closes those that end here, and passes
  // the comma (and the key) before the next value, if any.
  bool AfterElement(std::uint64_t& objects, int& depth) {
    while (depth > 0) {
      const bool object = (objects & 1) != 0;
      if (Take(',')) {
        return !object || Key();
      }
      if (!Take(object ? '}' : ']')) {
        return false;
      }
      objects >>= 1;
      --depth;
    }
    return true;
  }

  bool Key() { return At('"') && String(nullptr) && Take(':'); }

  // At the opening quote. The text is set, without the quotes, when it has no escape.
  [[gnu::always_inline]] bool String(std::optional<std::string_view>* text) {
    const char* start = ++p_;
    bool escaped = false;
    for (;;) {
      p_ = PlainStringRun(p_, end_);
      if (p_ == end_) {
        return false;
      }
      if (*p_ == '"') {
        break;
      }
      if (*p_ != '\\' || p_ + 1 == end_ || !IsShortEscape(p_[1])) {
        return false;
      }
      p_ += 2;
      escaped = true;
    }
    if (text != nullptr && !escaped) {
      *text = std::string_view(start, static_cast<std::size_t>(p_ - start));
    }
    ++p_;
    return true;
  }

  // The whole number is set when the number is one that fits 64 bits, and reset otherwise.
  [[gnu::always_inline]] bool Number(std::optional<std::uint64_t>* whole) {
    const char* start = p_;
    const bool negative = Take('-');
    const char* digits = p_;
    if (Take('0')) {
    } else if (!Digits()) {
      return false;
    }
    const char* digitsEnd = p_;
    const bool fraction = Take('.');
    if (fraction && !Digits()) {
      return false;
    }
    const bool exponent = Take('e') || Take('E');
    if (exponent) {
      if (!Take('+')) {
        Take('-');
      }
      const char* exponentDigits = p_;
      if (!Digits() || p_ - exponentDigits > maxExponentDigits) {
        return false;
      }
    }
    if (p_ - start > maxNumberChars) {
      return false;
    }
    if (whole == nullptr) {
      return true;
    }
    whole->reset();
    if (negative || fraction || exponent) {
      return true;
    }
    if (digitsEnd - digits > maxWholeDigits) {
      return false;
    }
    std::uint64_t value = 0;
    for (const char* d = digits; d != digitsEnd; ++d) {
      value = value * 10 + static_cast<std::uint64_t>(*d - '0');
    }
    *whole = value;
    return true;
  }

  bool Digits() {
    const char* start = p_;
    p_ = DigitRun(p_, end_);
    return p_ != start;
  }

  bool Word(std::string_view word) {
    if (static_cast<std::size_t>(end_ - p_) < word.size() ||
        std::string_view(p_, word.size()) != word) {
      return false;
    }
    p_ += word.size();
    return true;
  }

  bool At(char c) const { return p_ != end_ && *p_ == c; }

  bool Take(char c) {
    if (!At(c)) {
      return false;
    }
    ++p_;
    return true;
  }

  const char* p_;
  const char* end_;
};

}  // namespace

std::optional<TraceLineCheck> CheckWrittenLine(std::string_view line) {
  TraceLineCheck check;
  if (!Scan(line).Event(check)) {
    return std::nullopt;
  }
  return check;
}

}  // namespace sim
