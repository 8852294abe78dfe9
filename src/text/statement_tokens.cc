#include "text/statement_tokens.h"

#include <unicode/utf8.h>

#include <algorithm>
#include <array>

#include "text/procedure_words.h"
#include "text/statement_scanner.h"
#include "text/unicode.h"

namespace zembrova::text {
namespace {

// The console's own statement words and the common words of the query language.
constexpr std::array<std::string_view, 53> kKeywords = {
    "ALL",    "AND",    "AS",     "ASC",     "BEGIN",  "BY",       "CALL",   "CASE",  "CONTAINS",
    "COUNT",  "CREATE", "DELETE", "DESC",    "DETACH", "DISTINCT", "DROP",   "ELSE",  "END",
    "ENDS",   "EXISTS", "FALSE",  "FOREACH", "IN",     "INDEX",    "INSERT", "IS",    "LIMIT",
    "MATCH",  "MERGE",  "NOT",    "NULL",    "ON",     "OPTIONAL", "OR",     "ORDER", "PROC",
    "REMOVE", "RETURN", "SCHEMA", "SET",     "SHOW",   "SKIP",     "STARTS", "THEN",  "TRUE",
    "UNION",  "UNWIND", "USE",    "WHEN",    "WHERE",  "WITH",     "XOR",    "YIELD",
};
static_assert(std::is_sorted(kKeywords.begin(), kKeywords.end()));
constexpr std::size_t kLongestKeyword = 8;
static_assert(std::all_of(kKeywords.begin(), kKeywords.end(),
                          [](std::string_view word) { return word.size() <= kLongestKeyword; }));

// A word of at most kLongestKeyword bytes as one number, its bytes upper-cased, first byte
// highest: keywords are looked up as numbers, much faster than as texts.
constexpr std::uint64_t packed_upper(std::string_view word) {
  std::uint64_t packed = 0;
  for (const char c : word) {
    packed = packed << 8 | static_cast<unsigned char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  }
  return packed << 8 * (kLongestKeyword - word.size());
}

constexpr std::array<std::uint64_t, kKeywords.size()> kPackedKeywords = [] {
  std::array<std::uint64_t, kKeywords.size()> packed{};
  for (std::size_t i = 0; i < kKeywords.size(); ++i) packed[i] = packed_upper(kKeywords[i]);
  return packed;  // in the keywords' order, as the first byte is the highest
}();
static_assert(std::is_sorted(kPackedKeywords.begin(), kPackedKeywords.end()));

bool is_keyword(std::string_view word) {
  return word.size() <= kLongestKeyword &&
         std::binary_search(kPackedKeywords.begin(), kPackedKeywords.end(), packed_upper(word));
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}
bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex_digit(char c) { return is_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'f'); }
bool is_ascii_word(char c) {
  return is_digit(c) || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') || c == '_';
}

// The length of the white space code point at `at` that is not ASCII, or 0 for any other.
std::size_t wide_blank_length(std::string_view text, std::size_t at) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  auto next = static_cast<std::int32_t>(at);
  UChar32 cp;
  U8_NEXT(bytes, next, static_cast<std::int32_t>(text.size()), cp);
  return cp >= 0 && is_white_space(static_cast<char32_t>(cp)) ? static_cast<std::size_t>(next) - at
                                                              : 0;
}

// The length of the blank at `at`, ASCII or not, or 0.
std::size_t blank_length(std::string_view text, std::size_t at) {
  if (is_blank(text[at])) return 1;
  return static_cast<unsigned char>(text[at]) >= 0x80 ? wide_blank_length(text, at) : 0;
}

// The length of the word character at `at`: letters, digits, "_" and every code point beyond
// ASCII that is not white space (names may be in any script), a byte of ill-formed UTF-8 too;
// 0 for any other.
std::size_t word_char_length(std::string_view text, std::size_t at) {
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte < 0x80) return is_ascii_word(static_cast<char>(byte)) ? 1 : 0;
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  auto next = static_cast<std::int32_t>(at);
  UChar32 cp;
  U8_NEXT(bytes, next, static_cast<std::int32_t>(text.size()), cp);
  if (cp < 0) return 1;
  return is_white_space(static_cast<char32_t>(cp)) ? 0 : static_cast<std::size_t>(next) - at;
}

// The end of the number at `at` (a digit): 0x1F, 12, 1.5, 1e-3, 1.5E+3.
std::size_t number_end(std::string_view text, std::size_t at, std::size_t limit) {
  const auto digits_end = [&](std::size_t from, bool hex) {
    while (from < limit && (hex ? is_hex_digit(text[from]) : is_digit(text[from]))) ++from;
    return from;
  };
  if (text[at] == '0' && at + 2 < limit && (text[at + 1] | 0x20) == 'x' &&
      is_hex_digit(text[at + 2])) {
    return digits_end(at + 2, true);
  }
  std::size_t end = digits_end(at, false);
  if (end + 1 < limit && text[end] == '.' && is_digit(text[end + 1])) {
    end = digits_end(end + 1, false);
  }
  if (end < limit && (text[end] | 0x20) == 'e') {
    std::size_t exponent = end + 1;
    if (exponent < limit && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
    if (exponent < limit && is_digit(text[exponent])) end = digits_end(exponent, false);
  }
  return end;
}

char partner_of(char close) { return close == ')' ? '(' : close == ']' ? '[' : '{'; }

// Cuts plain text into tokens, keeping what a word's class depends on across the regions of the
// text: the open brackets and the last two tokens other than blanks and comments.
class Tokenizer {
 public:
  explicit Tokenizer(std::string_view text) : text_(text) {
    // About one token in two bytes, in statements of short words and blanks.
    tokens_.reserve(text.size() / 2 + 8);
  }

  void add(TokenKind kind, std::size_t begin, std::size_t end, bool closed = true) {
    tokens_.push_back({kind, begin, end, closed});
    if (kind == TokenKind::kSpace || kind == TokenKind::kComment) return;
    before_last_ = last_;
    last_ = tokens_.size() - 1;
  }

  // The plain text [begin, end).
  void plain(std::size_t begin, std::size_t end) {
    procedure_words_ = find_procedure_words(text_.substr(begin, end - begin));
    for (ProcedureWords& words : procedure_words_) {
      words.begin += begin;
      words.first_end += begin;
      words.second_begin += begin;
      words.end += begin;
    }
    next_words_ = 0;
    for (std::size_t at = begin; at < end;) at = token(at, end);
  }

  std::vector<Token> take() { return std::move(tokens_); }

 private:
  static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

  // Cuts the token at `at` in plain text ending at `limit`; gives its end.
  std::size_t token(std::size_t at, std::size_t limit) {
    const char c = text_[at];
    if (std::size_t blank = blank_length(text_, at); blank > 0) {
      std::size_t end = at + blank;
      while (end < limit && (blank = blank_length(text_, end)) > 0) end += blank;
      add(TokenKind::kSpace, at, end);
      return end;
    }
    if (is_digit(c)) {
      const std::size_t end = number_end(text_, at, limit);
      add(TokenKind::kNumber, at, end);
      return end;
    }
    if (std::size_t length = word_char_length(text_, at); length > 0 || c == '$') {
      std::size_t end = at + std::max<std::size_t>(length, 1);
      while (end < limit && (length = word_char_length(text_, end)) > 0) end += length;
      add(c == '$' ? TokenKind::kParameter : word_kind(at, end, limit), at, end);
      return end;
    }
    switch (c) {
      case '(':
      case '[':
      case '{':
        brackets_.push_back(c);
        add(TokenKind::kOpen, at, at + 1);
        break;
      case ')':
      case ']':
      case '}':
        // A closing bracket without its opening one leaves the open brackets as they are.
        if (!brackets_.empty() && brackets_.back() == partner_of(c)) brackets_.pop_back();
        add(TokenKind::kClose, at, at + 1);
        break;
      default:
        add(TokenKind::kSign, at, at + 1);
        break;
    }
    return at + 1;
  }

  bool last_is_sign(std::size_t index, char sign) const {
    return index != kNone && tokens_[index].kind == TokenKind::kSign &&
           text_[tokens_[index].begin] == sign;
  }

  // Whether the word [begin, end) holds part of the console's procedure words.
  bool is_procedure_word(std::size_t begin, std::size_t end) {
    while (next_words_ < procedure_words_.size() && procedure_words_[next_words_].end <= begin) {
      ++next_words_;
    }
    for (std::size_t i = next_words_;
         i < procedure_words_.size() && procedure_words_[i].begin < end; ++i) {
      const ProcedureWords& words = procedure_words_[i];
      if ((begin < words.first_end && end > words.begin) ||
          (begin < words.end && end > words.second_begin)) {
        return true;
      }
    }
    return false;
  }

  // The class of the word [begin, end) in plain text ending at `limit`.
  TokenKind word_kind(std::size_t begin, std::size_t end, std::size_t limit) {
    if (is_procedure_word(begin, end)) return TokenKind::kProcedure;
    const char innermost = brackets_.empty() ? '\0' : brackets_.back();
    // After ":" a label, in a map a value; after "|" another label of the same kind.
    if (last_is_sign(last_, ':')) {
      if (innermost == '(') return TokenKind::kLabel;
      if (innermost == '[') return TokenKind::kEdgeLabel;
    }
    if (last_is_sign(last_, '|') && before_last_ != kNone &&
        (tokens_[before_last_].kind == TokenKind::kLabel ||
         tokens_[before_last_].kind == TokenKind::kEdgeLabel)) {
      return tokens_[before_last_].kind;
    }
    // "p.name" and a map projection's ".name", not a range's "1..n".
    if (last_is_sign(last_, '.') && !last_is_sign(before_last_, '.')) return TokenKind::kProperty;
    // A map's key: the word before ":" inside "{...}".
    if (innermost == '{') {
      std::size_t after = end;
      while (after < limit && is_blank(text_[after])) ++after;
      if (after < limit && text_[after] == ':') return TokenKind::kProperty;
    }
    return is_keyword(text_.substr(begin, end - begin)) ? TokenKind::kKeyword
                                                        : TokenKind::kIdentifier;
  }

  std::string_view text_;
  std::vector<Token> tokens_;
  std::vector<char> brackets_;  // the brackets open, innermost last
  std::size_t last_ = kNone;    // the last token other than blanks and comments
  std::size_t before_last_ = kNone;
  // The procedure words of the plain text being cut, and the first that may lie at or after the
  // word being cut.
  std::vector<ProcedureWords> procedure_words_;
  std::size_t next_words_ = 0;
};

TokenKind kind_of(RegionKind kind) {
  switch (kind) {
    case RegionKind::kString:
      return TokenKind::kString;
    case RegionKind::kName:
      return TokenKind::kName;
    case RegionKind::kComment:
      return TokenKind::kComment;
    case RegionKind::kPlain:
      break;
  }
  return TokenKind::kSpace;
}

}  // namespace

std::size_t command_begin(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  return start != std::string_view::npos && line[start] == '\\' ? start : std::string_view::npos;
}

std::vector<Token> statement_tokens(std::string_view text) {
  Tokenizer tokenizer(text);
  if (const std::size_t command = command_begin(text); command != std::string_view::npos) {
    if (command > 0) tokenizer.add(TokenKind::kSpace, 0, command);
    tokenizer.add(TokenKind::kCommand, command, text.size());
    return tokenizer.take();
  }
  RegionScanner scanner(text);
  while (const std::optional<Region> region = scanner.next()) {
    if (region->kind == RegionKind::kPlain) {
      tokenizer.plain(region->begin, region->end);
    } else {
      tokenizer.add(kind_of(region->kind), region->begin, region->end, region->closed);
    }
  }
  return tokenizer.take();
}

std::span<const std::string_view> statement_keywords() { return kKeywords; }

}  // namespace zembrova::text
