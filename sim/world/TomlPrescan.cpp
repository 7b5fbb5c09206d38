/*
 * Walks the text once, byte by byte, keeping a running nesting depth and the line and column for
 * errors. Run hands strings and comments to their own skippers, so dots and brackets inside them
 * do not count, and gives any other character to Step. The first breach throws from Fail and ends
 * the scan. Bracket kinds are not matched against each other here.
 */
#include "sim/world/TomlPrescan.h"

#include <sstream>
#include <string>
#include <vector>

#include "sim/world/ScenarioFile.h"

namespace sim {

namespace {

constexpr const char* beyondAscii =
    "a byte beyond ASCII outside a comment (scenario files are ASCII)";

// Counts, outside strings and comments, the dots of the key being read and the
// depth of the brackets around it. A value counts the dot of a float at most,
// since each ',' and line starts a new key.
class Prescan {
 public:
  Prescan(std::string_view text, std::string_view fileName) : text_(text), fileName_(fileName) {}

  void Run() {
    while (at_ < text_.size()) {
      char c = text_[at_];
      if (static_cast<unsigned char>(c) >= 0x80) {
        Fail(beyondAscii);
      }
      if (c == '"' || c == '\'') {
        SkipString(c);
      } else if (c == '#') {
        SkipComment();
      } else {
        // Step comes before Advance so that an error names the position of the character that
        // caused it.
        Step(c);
        Advance();
      }
    }
  }

 private:
  void Step(char c) {
    switch (c) {
      case '.':
        ++dots_;
        break;
      case '[':
      case '{':
        // In "x.y = { p.q = 1 }" the brace closes off a key of two parts, so 2 is added to
        // enclosing_; the dot in p.q then makes the depth 3. The matching bracket takes the same 2
        // off again.
        opened_.push_back(dots_ + 1);
        enclosing_ += dots_ + 1;
        dots_ = 0;
        break;
      case ']':
      case '}':
        // A closing bracket with no opening one is ignored, which keeps enclosing_ from going
        // below zero.
        if (!opened_.empty()) {
          enclosing_ -= opened_.back();
          opened_.pop_back();
        }
        dots_ = 0;
        break;
      case ',':
      case '\n':
        dots_ = 0;
        break;
      default:
        return;
    }
    if (enclosing_ + dots_ > maxKeyNesting) {
      Fail("exceeded maximum nested value depth of " + std::to_string(maxKeyNesting) +
           " (dotted keys, table headers and brackets)");
    }
  }

  [[noreturn]] void Fail(const std::string& reason) const {
    std::ostringstream message;
    message << fileName_ << ":" << line_ << ":" << column_ << ": " << reason;
    throw ScenarioError(message.str());
  }

  bool At(std::string_view what) const { return text_.substr(at_, what.size()) == what; }

  void SkipString(char quote) {
    // Three quotes in a row open a multi-line string, which only three more close.
    const std::string closing(At(std::string(3, quote)) ? 3 : 1, quote);
    for (std::size_t i = 0; i < closing.size(); ++i) {
      Advance();
    }
    while (at_ < text_.size()) {
      if (At(closing)) {
        for (std::size_t i = 0; i < closing.size(); ++i) {
          Advance();
        }
        return;
      }
      // A one-line string left open ends at its line. The newline is not consumed, so Run passes
      // it to Step, which resets the dots.
      if (closing.size() == 1 && text_[at_] == '\n') {
        return;
      }
      // An escaped character is passed over with its backslash.
      if (quote == '"' && text_[at_] == '\\') {
        Advance();
      }
      // The backslash may have been the last byte, hence the second test of at_.
      if (at_ < text_.size() && static_cast<unsigned char>(text_[at_]) >= 0x80) {
        Fail(beyondAscii);
      }
      Advance();
    }
  }

  void SkipComment() {
    while (at_ < text_.size() && text_[at_] != '\n') {
      Advance();
    }
  }

  void Advance() {
    if (at_ < text_.size() && text_[at_] == '\n') {
      ++line_;
      // Zero here becomes 1 below, the first column of the new line.
      column_ = 0;
    }
    ++column_;
    ++at_;
  }

  std::string_view text_;
  std::string_view fileName_;
  std::size_t at_ = 0;
  std::size_t line_ = 1;
  std::size_t column_ = 1;
  std::size_t dots_ = 0;
  // The sum of opened_, kept so that the depth check need not add it up.
  std::size_t enclosing_ = 0;
  std::vector<std::size_t> opened_;
};

}  // namespace

void PrescanToml(std::string_view text, std::string_view fileName) {
  Prescan(text, fileName).Run();
}

}  // namespace sim
