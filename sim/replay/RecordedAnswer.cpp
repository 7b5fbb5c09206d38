#include "sim/replay/RecordedAnswer.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <limits>
#include <nlohmann/json.hpp>

namespace sim {

namespace {

// Walks one JSON value after another through a line, strictly enough never to
// mistake where a value ends; what it cannot follow, it refuses.
class Cursor {
 public:
  explicit Cursor(std::string_view text) : text_(text) {}

  bool Take(char wanted) {
    Space();
    if (pos_ < text_.size() && text_[pos_] == wanted) {
      ++pos_;
      return true;
    }
    return false;
  }
  void Expect(char wanted) {
    if (!Take(wanted)) {
      throw AnswerError(std::string("not a JSON event: expected '") + wanted + "' at column " +
                        std::to_string(pos_ + 1));
    }
  }
  // A string's content as written, escapes and all.
  std::string_view RawString() {
    Expect('"');
    std::size_t start = pos_;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      pos_ += text_[pos_] == '\\' ? 2 : 1;
    }
    if (pos_ >= text_.size()) {
      throw AnswerError("not a JSON event: a string does not end");
    }
    return text_.substr(start, pos_++ - start);
  }
  // A number or a literal, as written.
  std::string_view Scalar() {
    Space();
    std::size_t start = pos_;
    while (pos_ < text_.size() &&
           std::string_view(",}] \t\r\n").find(text_[pos_]) == std::string_view::npos) {
      ++pos_;
    }
    if (pos_ == start) {
      throw AnswerError("not a JSON event: a value is missing at column " +
                        std::to_string(pos_ + 1));
    }
    return text_.substr(start, pos_ - start);
  }
  bool AtString() {
    Space();
    return pos_ < text_.size() && text_[pos_] == '"';
  }
  void SkipValue() {
    if (AtString()) {
      RawString();
    } else if (Take('{')) {
      EachMember([this](std::string_view) { SkipValue(); });
    } else if (Take('[')) {
      EachElement([this](std::size_t) { SkipValue(); });
    } else {
      Scalar();
    }
  }
  // After '{': read(key) for each member, up to and past the '}'.
  template <typename Read>
  void EachMember(Read read) {
    if (Take('}')) {
      return;
    }
    do {
      std::string_view key = RawString();
      Expect(':');
      read(key);
    } while (Take(','));
    Expect('}');
  }
  // After '[': read(index) for each element, up to and past the ']'.
  template <typename Read>
  void EachElement(Read read) {
    if (Take(']')) {
      return;
    }
    std::size_t index = 0;
    do {
      read(index++);
    } while (Take(','));
    Expect(']');
  }

 private:
  static bool EndsScalar(char c) {
    return c == ',' || c == '}' || c == ']' || c == ' ' || c == '\t' || c == '\r' || c == '\n';
  }
  // Whether the quote at `quote` follows an odd number of backslashes.
  bool EscapedAt(std::size_t start, std::size_t quote) const {
    std::size_t backslashes = 0;
    while (quote - backslashes > start && text_[quote - backslashes - 1] == '\\') {
      ++backslashes;
    }
    return backslashes % 2 == 1;
  }
  void Space() {
    while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\t' ||
                                   text_[pos_] == '\r' || text_[pos_] == '\n')) {
      ++pos_;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
};

template <typename Number>
bool ParseWhole(std::string_view text, Number& number) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  return error == std::errc() && end == text.data() + text.size();
}

// A signed or an unsigned 32-bit integer, as its word.
std::optional<std::uint32_t> IntegerWord(std::string_view text, bool isSigned) {
  if (isSigned) {
    std::int32_t value = 0;
    return ParseWhole(text, value) ? std::optional(static_cast<std::uint32_t>(value))
                                   : std::nullopt;
  }
  std::uint32_t value = 0;
  return ParseWhole(text, value) ? std::optional(value) : std::nullopt;
}

// The float text the trace writes (docs/trace-format.md): a number, or one of
// the strings for not-a-number and the infinities.
std::optional<float> FloatOf(std::string_view text, bool quoted) {
  if (!quoted) {
    float value = 0.0f;
    return ParseWhole(text, value) ? std::optional(value) : std::nullopt;
  }
  constexpr float infinity = std::numeric_limits<float>::infinity();
  constexpr float nan = std::numeric_limits<float>::quiet_NaN();
  if (text == "nan" || text == "-nan") {
    return text[0] == '-' ? -nan : nan;
  }
  if (text == "inf" || text == "-inf") {
    return text[0] == '-' ? -infinity : infinity;
  }
  return std::nullopt;
}

// The word a value of this kind is held in; none when it does not fit the kind.
std::optional<std::uint32_t> WordOf(std::string_view text, bool quoted, ArgKind kind) {
  if (kind == ArgKind::OutFloat) {
    std::optional<float> value = FloatOf(text, quoted);
    return value ? std::optional(std::bit_cast<std::uint32_t>(*value)) : std::nullopt;
  }
  if (quoted) {
    return std::nullopt;
  }
  return IntegerWord(text, kind == ArgKind::OutInt);
}

std::optional<std::uint32_t> ResultOf(std::string_view text, ResultKind kind) {
  if (kind == ResultKind::Bool) {
    if (text == "true" || text == "false") {
      return text == "true" ? 1u : 0u;
    }
    return std::nullopt;
  }
  return IntegerWord(text, kind == ResultKind::Int);
}

std::string Unescaped(std::string_view raw) {
  if (raw.find('\\') == std::string_view::npos) {
    return std::string(raw);
  }
  nlohmann::json text = nlohmann::json::parse("\"" + std::string(raw) + "\"", nullptr, false);
  if (!text.is_string()) {
    throw AnswerError("not a JSON event: a string holds a bad escape");
  }
  return text.get<std::string>();
}

// The out-values of the args list: each out-argument's {"out": V}, null where
// the host wrote nothing.
void ReadWritten(Cursor& in, const NativeInfo& native, NativeAnswer& answer,
                 std::array<bool, maxNativeArgs>& seen) {
  if (!in.Take('[')) {
    in.SkipValue();  // null, for a native the writer did not know
    return;
  }
  in.EachElement([&](std::size_t slot) {
    if (slot >= native.args.size() || !IsOut(native.args[slot]) || !in.Take('{')) {
      in.SkipValue();
      return;
    }
    in.EachMember([&](std::string_view key) {
      if (key != "out") {
        in.SkipValue();
        return;
      }
      seen[slot] = true;
      bool quoted = in.AtString();
      std::string_view text = quoted ? in.RawString() : in.Scalar();
      if (!quoted && text == "null") {
        return;
      }
      answer.written[slot] = WordOf(text, quoted, native.args[slot]);
      if (!answer.written[slot]) {
        throw AnswerError("args[" + std::to_string(slot) + "].out does not fit its kind");
      }
    });
  });
}

void RequireOutValues(const NativeInfo& native, const std::array<bool, maxNativeArgs>& seen) {
  for (std::size_t slot = 0; slot < native.args.size(); ++slot) {
    if (IsOut(native.args[slot]) && !seen[slot]) {
      throw AnswerError("the answer is missing: args[" + std::to_string(slot) +
                        "] has no out-value");
    }
  }
}

// The writers end a native's line with its result: ,"result":V} with V a bare
// number or literal is the top-level object's last member. False for a line
// written otherwise.
bool ReadFinalResult(std::string_view line, const NativeInfo& native, NativeAnswer& answer) {
  constexpr std::string_view key = ",\"result\":";
  if (native.result == ResultKind::None) {
    return line.ends_with(",\"result\":null}");
  }
  if (!line.ends_with('}')) {
    return false;
  }
  std::size_t colon = line.size() - 1;
  while (colon > 0 && line[colon] != ':') {
    --colon;
  }
  std::size_t at = colon + 1 - key.size();
  if (colon + 1 < key.size() || line.substr(at, key.size()) != key) {
    return false;
  }
  std::string_view value = line.substr(colon + 1, line.size() - 2 - colon);
  if (value.empty() || value.find_first_of("\",}] ") != std::string_view::npos) {
    return false;
  }
  answer.result = ResultOf(value, native.result);
  if (!answer.result) {
    throw AnswerError(value == "null"
                          ? "the answer is missing: no result"
                          : "the result " + std::string(value) + " does not fit its kind");
  }
  return true;
}

// The writers put the args list after the slots, which hold no text: the
// first ],"args":[ is where it starts.
bool ReadWrittenArgs(std::string_view line, const NativeInfo& native, NativeAnswer& answer) {
  constexpr std::string_view key = "],\"args\":";
  std::size_t at = line.find(key);
  if (at == std::string_view::npos) {
    return false;
  }
  Cursor in(line.substr(at + key.size()));
  std::array<bool, maxNativeArgs> seen{};
  ReadWritten(in, native, answer, seen);
  RequireOutValues(native, seen);
  return true;
}

// A plain fast reading of lines as the writers write them; the replay checks
// each line it answered from against the one it writes, and reads a line
// written otherwise in full.
bool ReadAsWritten(std::string_view line, const NativeInfo& native, NativeAnswer& answer) {
  bool outs = std::any_of(native.args.begin(), native.args.end(), IsOut);
  return (!outs || ReadWrittenArgs(line, native, answer)) && ReadFinalResult(line, native, answer);
}

}  // namespace

NativeAnswer ReadNativeAnswer(std::string_view line, const NativeInfo& native) {
  NativeAnswer answer;
  if (ReadAsWritten(line, native, answer)) {
    return answer;
  }
  answer = NativeAnswer{};
  Cursor in(line);
  std::array<bool, maxNativeArgs> seen{};
  std::optional<std::string_view> result;
  in.Expect('{');
  in.EachMember([&](std::string_view key) {
    if (key == "args") {
      ReadWritten(in, native, answer, seen);
    } else if (key == "result" && !in.AtString()) {
      result = in.Scalar();
    } else if (key == "error" && in.AtString()) {
      answer.error = Unescaped(in.RawString());
    } else {
      in.SkipValue();
    }
  });
  RequireOutValues(native, seen);
  if (native.result == ResultKind::None || !answer.error.empty()) {
    return answer;
  }
  if (!result || *result == "null") {
    throw AnswerError("the answer is missing: no result");
  }
  answer.result = ResultOf(*result, native.result);
  if (!answer.result) {
    throw AnswerError("the result " + std::string(*result) + " does not fit its kind");
  }
  return answer;
}

bool ReadKeyDown(std::string_view line) {
  if (line.ends_with(",\"down\":true}") || line.ends_with(",\"down\":false}")) {
    return line.ends_with("true}");
  }
  Cursor in(line);
  std::optional<std::string_view> down;
  in.Expect('{');
  in.EachMember([&](std::string_view key) {
    if (key == "down" && !in.AtString()) {
      down = in.Scalar();
    } else {
      in.SkipValue();
    }
  });
  if (!down || (*down != "true" && *down != "false")) {
    throw AnswerError("the answer is missing: no \"down\" of true or false");
  }
  return *down == "true";
}

}  // namespace sim
