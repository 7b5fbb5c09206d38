#include "sim/view/WrittenLines.h"

#include <charconv>
#include <limits>

namespace sim::view {

namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Steps through a line, each step false where the line departs from the layout.
class Layout {
 public:
  explicit Layout(std::string_view line) : rest_(line) {}

  bool Take(std::string_view text) {
    // The first byte first: most tries fail there, without a call to compare.
    if (rest_.empty() || rest_.front() != text.front() || !rest_.starts_with(text)) {
      return false;
    }
    rest_.remove_prefix(text.size());
    return true;
  }

  bool End() const { return rest_.empty(); }

  // A JSON number, any.
  bool Number() { return NumberToken().has_value(); }

  // A float as the writer writes it: a JSON number within a float's range,
  // or "nan", "inf" with its sign, as a string.
  bool Float(float& value) {
    for (const auto& [text, named] : nonFinite) {
      if (Take(text)) {
        value = named;
        return true;
      }
    }
    const std::optional<std::string_view> token = NumberToken();
    double wide = 0.0;
    // The library takes a whole number as one, not through a double: only
    // those a double holds exactly read the same either way.
    const bool whole = token && token->find_first_of(".eE") == std::string_view::npos;
    if (!token || (whole && WholeDigits(*token) > maxExactWholeDigits) ||
        std::from_chars(token->data(), token->data() + token->size(), wide).ec != std::errc()) {
      return false;
    }
    value = static_cast<float>(wide);
    return true;
  }

  // A whole number, taken to 32 bits as the JSON library takes it.
  bool Int32(std::int32_t& value) {
    const std::optional<std::string_view> token = NumberToken();
    if (!token || token->find_first_of(".eE") != std::string_view::npos) {
      return false;
    }
    std::int64_t wide = 0;
    if (std::from_chars(token->data(), token->data() + token->size(), wide).ec != std::errc()) {
      return false;
    }
    value = static_cast<std::int32_t>(wide);
    return true;
  }

  bool Bool(bool& value) {
    if (Take("true")) {
      value = true;
      return true;
    }
    value = false;
    return Take("false");
  }

  // A string of printable ASCII and short escapes, or null.
  bool StringOrNull() { return Take("null") || String(); }

  bool String() {
    if (!Take("\"")) {
      return false;
    }
    for (std::size_t i = 0; i < rest_.size(); ++i) {
      const char c = rest_[i];
      if (c == '"') {
        rest_.remove_prefix(i + 1);
        return true;
      }
      if (c == '\\') {
        if (i + 1 == rest_.size() ||
            std::string_view("\"\\/bfnrt").find(rest_[i + 1]) == std::string_view::npos) {
          return false;
        }
        ++i;
      } else if (c < 0x20 || c > 0x7e) {
        return false;
      }
    }
    return false;
  }

  // A float whose value is not needed: its form alone is checked.
  bool AnyFloat() {
    for (const auto& [text, named] : nonFinite) {
      if (Take(text)) {
        return true;
      }
    }
    return Number();
  }

  bool AnyTriple() {
    return Take("[") && AnyFloat() && Take(",") && AnyFloat() && Take(",") && AnyFloat() &&
           Take("]");
  }

  // Of the third alone the value.
  bool TripleThird(float& z) {
    return Take("[") && AnyFloat() && Take(",") && AnyFloat() && Take(",") && Float(z) && Take("]");
  }

 private:
  static constexpr std::pair<std::string_view, float> nonFinite[] = {
      {"\"nan\"", std::numeric_limits<float>::quiet_NaN()},
      {"\"-nan\"", std::numeric_limits<float>::quiet_NaN()},
      {"\"inf\"", std::numeric_limits<float>::infinity()},
      {"\"-inf\"", -std::numeric_limits<float>::infinity()}};
  // With at most this many characters and two exponent digits, no number
  // overflows a double, which the JSON library would refuse: every number
  // NumberToken takes is one the library takes.
  static constexpr std::size_t maxNumberChars = 200;
  static constexpr std::size_t maxExponentDigits = 2;
  // Fifteen digits stay below 2^53.
  static constexpr std::size_t maxExactWholeDigits = 15;

  static std::size_t WholeDigits(std::string_view token) {
    return token.size() - (token.starts_with('-') ? 1 : 0);
  }

  // -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?
  std::optional<std::string_view> NumberToken() {
    std::size_t i = rest_.starts_with('-') ? 1 : 0;
    const std::size_t first = i;
    if (i < rest_.size() && rest_[i] == '0') {
      ++i;
    } else if (!Digits(i)) {
      return std::nullopt;
    }
    if (i < rest_.size() && rest_[i] == '.' && !Digits(++i)) {
      return std::nullopt;
    }
    if (i < rest_.size() && (rest_[i] == 'e' || rest_[i] == 'E')) {
      ++i;
      if (i < rest_.size() && (rest_[i] == '+' || rest_[i] == '-')) {
        ++i;
      }
      const std::size_t exponent = i;
      if (!Digits(i) || i - exponent > maxExponentDigits) {
        return std::nullopt;
      }
    }
    if (i == first || i > maxNumberChars) {
      return std::nullopt;
    }
    std::string_view token = rest_.substr(0, i);
    rest_.remove_prefix(i);
    return token;
  }

  bool Digits(std::size_t& i) const {
    const std::size_t start = i;
    while (i < rest_.size() && IsDigit(rest_[i])) {
      ++i;
    }
    return i > start;
  }

  std::string_view rest_;
};

}  // namespace

std::optional<WrittenKey> ReadWrittenKey(std::string_view line) {
  Layout layout(line);
  WrittenKey key;
  if (layout.Take("{\"frame\":") && layout.Number() &&
      layout.Take(",\"event\":\"key\",\"code\":") && layout.Int32(key.code) &&
      layout.Take(",\"down\":") && layout.Bool(key.down) && layout.Take("}") && layout.End()) {
    return key;
  }
  return std::nullopt;
}

std::optional<RectDraw> ReadWrittenRect(std::string_view line) {
  Layout layout(line);
  RectDraw rect;
  if (!layout.Take("{\"frame\":") || !layout.Number() ||
      !layout.Take(",\"event\":\"native\",\"name\":\"DRAW_RECT\",\"hash\":") || !layout.String() ||
      !layout.Take(",\"slots\":[")) {
    return std::nullopt;
  }
  for (int slot = 0; slot < 8; ++slot) {
    if ((slot > 0 && !layout.Take(",")) || !layout.String()) {
      return std::nullopt;
    }
  }
  Colour& colour = rect.colour;
  if (layout.Take("],\"args\":[") && layout.Float(rect.x) && layout.Take(",") &&
      layout.Float(rect.y) && layout.Take(",") && layout.Float(rect.width) && layout.Take(",") &&
      layout.Float(rect.height) && layout.Take(",") && layout.Int32(colour.red) &&
      layout.Take(",") && layout.Int32(colour.green) && layout.Take(",") &&
      layout.Int32(colour.blue) && layout.Take(",") && layout.Int32(colour.alpha) &&
      layout.Take("],\"result\":null}") && layout.End()) {
    return rect;
  }
  return std::nullopt;
}

std::optional<WrittenFrame> ReadWrittenFrame(std::string_view line) {
  Layout layout(line);
  WrittenFrame frame;
  bool flag = false;
  if (layout.Take("{\"frame\":") && layout.Number() &&
      layout.Take(",\"event\":\"frame\",\"time_scale\":") && layout.Float(frame.timeScale) &&
      layout.Take(",\"filter\":") && layout.StringOrNull() && layout.Take(",\"scripted_cams\":") &&
      layout.Bool(flag) && layout.Take(",\"view\":{\"position\":") &&
      layout.TripleThird(frame.viewHeight) && layout.Take(",\"rotation\":") && layout.AnyTriple() &&
      layout.Take("},\"player\":{\"position\":") && layout.AnyTriple() &&
      layout.Take(",\"health\":") && layout.Float(frame.health) && layout.Take(",\"armour\":") &&
      layout.Float(frame.armour) && layout.Take("},\"hud_hidden\":") &&
      layout.Bool(frame.hudHidden) && layout.Take(",\"draws\":") && layout.Number() &&
      layout.Take(",\"timer_a\":") && layout.Number() && layout.Take(",\"timer_b\":") &&
      layout.Number() && layout.Take("}") && layout.End()) {
    return frame;
  }
  return std::nullopt;
}

}  // namespace sim::view
