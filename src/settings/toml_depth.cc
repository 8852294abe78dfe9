#include "settings/toml_depth.h"

namespace zembrova {
namespace {

// A scan of the text by TOML's lexical rules, only as far as they tell where the levels are.
// Where it is unsure it accepts more than TOML does (a bare key of any non-ASCII bytes, blank
// lines inside inline tables, spaces in values), so that it never stops early on a text that
// the reader takes. Its own recursion follows the levels, and ends at the bound.
class DepthScan {
 public:
  DepthScan(std::string_view text, std::size_t max_depth) : text_(text), max_depth_(max_depth) {}

  std::optional<std::size_t> run() {
    std::size_t table_depth = 0;  // the levels of the last table header
    while (true) {
      skip_blank_lines();
      if (at_end()) return std::nullopt;
      if (peek() == '[') {
        const bool array_of_tables = peek(1) == '[';
        pos_ += array_of_tables ? 2 : 1;
        const std::optional<std::size_t> parts = key();
        if (!parts) return std::nullopt;
        table_depth = *parts + (array_of_tables ? 1 : 0);
        if (table_depth > max_depth_) return line_;
        if (!take(']') || (array_of_tables && !take(']'))) return std::nullopt;
        continue;
      }
      const std::optional<std::size_t> parts = key();
      if (!parts || !take('=')) return std::nullopt;
      if (const Outcome outcome = value(table_depth + *parts); outcome != Outcome::kWithin) {
        return outcome == Outcome::kTooDeep ? std::optional(line_) : std::nullopt;
      }
    }
  }

 private:
  enum class Outcome { kWithin, kTooDeep, kNotToml };

  bool at_end() const { return pos_ >= text_.size(); }
  char peek(std::size_t ahead = 0) const {
    return pos_ + ahead < text_.size() ? text_[pos_ + ahead] : '\0';
  }

  // Skips blanks, then takes `c` when it comes next.
  bool take(char c) {
    skip_blanks();
    if (peek() != c) return false;
    ++pos_;
    return true;
  }

  void skip_blanks() {
    while (peek() == ' ' || peek() == '\t' || peek() == '\r') ++pos_;
  }

  // Blanks, comments and line breaks.
  void skip_blank_lines() {
    while (true) {
      skip_blanks();
      if (peek() == '#') {
        while (!at_end() && peek() != '\n') ++pos_;
      }
      if (peek() != '\n') return;
      ++pos_;
      ++line_;
    }
  }

  // A string of any of the four kinds, from its opening quote; false when it does not end.
  bool skip_string() {
    const char quote = peek();
    const bool escapes = quote == '"';
    if (peek(1) == quote && peek(2) == quote) {
      pos_ += 3;
      while (!at_end()) {
        if (escapes && peek() == '\\') {
          ++pos_;  // the escaped character, a line break too, is skipped below
        } else if (peek() == quote && peek(1) == quote && peek(2) == quote) {
          // Up to two quotes before the closing three belong to the string.
          std::size_t run = 3;
          while (run < 5 && peek(run) == quote) ++run;
          pos_ += run;
          return true;
        }
        if (peek() == '\n') ++line_;
        ++pos_;
      }
      return false;
    }
    for (++pos_; !at_end() && peek() != '\n'; ++pos_) {
      if (escapes && peek() == '\\' && peek(1) != '\n') {
        ++pos_;
      } else if (peek() == quote) {
        ++pos_;
        return true;
      }
    }
    return false;
  }

  static bool is_bare_key_byte(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
           c == '-' || static_cast<unsigned char>(c) >= 0x80;
  }

  // The parts of a key (bare or quoted, separated by dots), or nothing when no key comes.
  std::optional<std::size_t> key() {
    std::size_t parts = 0;
    while (true) {
      skip_blanks();
      if (peek() == '"' || peek() == '\'') {
        if (!skip_string()) return std::nullopt;
      } else if (is_bare_key_byte(peek())) {
        while (is_bare_key_byte(peek())) ++pos_;
      } else {
        return std::nullopt;
      }
      ++parts;
      if (!take('.')) return parts;
    }
  }

  // A value whose own level is `depth`.
  Outcome value(std::size_t depth) {
    if (depth > max_depth_) return Outcome::kTooDeep;
    skip_blanks();
    switch (peek()) {
      case '"':
      case '\'':
        return skip_string() ? Outcome::kWithin : Outcome::kNotToml;
      case '[':
        ++pos_;
        return array(depth);
      case '{':
        ++pos_;
        return inline_table(depth);
      default:
        // A number, a date and time (which may hold a space), a boolean.
        while (!at_end() && peek() != ',' && peek() != ']' && peek() != '}' && peek() != '#' &&
               peek() != '\n') {
          ++pos_;
        }
        return Outcome::kWithin;
    }
  }

  // From after the "[": the elements, a level deeper.
  Outcome array(std::size_t depth) {
    while (true) {
      skip_blank_lines();
      if (peek() == ']') break;
      if (const Outcome outcome = value(depth + 1); outcome != Outcome::kWithin) return outcome;
      skip_blank_lines();
      if (peek() == ',') {
        ++pos_;
      } else if (peek() != ']') {
        return Outcome::kNotToml;
      }
    }
    ++pos_;
    return Outcome::kWithin;
  }

  // From after the "{": its keys, as deep as their parts make them.
  Outcome inline_table(std::size_t depth) {
    while (true) {
      skip_blank_lines();
      if (peek() == '}') break;
      const std::optional<std::size_t> parts = key();
      if (!parts || !take('=')) return Outcome::kNotToml;
      if (const Outcome outcome = value(depth + *parts); outcome != Outcome::kWithin) {
        return outcome;
      }
      skip_blank_lines();
      if (peek() == ',') {
        ++pos_;
      } else if (peek() != '}') {
        return Outcome::kNotToml;
      }
    }
    ++pos_;
    return Outcome::kWithin;
  }

  std::string_view text_;
  std::size_t max_depth_;
  std::size_t pos_ = 0;
  std::size_t line_ = 1;
};

}  // namespace

std::optional<std::size_t> line_nesting_deeper_than(std::string_view text, std::size_t max_depth) {
  return DepthScan(text, max_depth).run();
}

}  // namespace zembrova
