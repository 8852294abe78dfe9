#include "console/line_paint.h"

#include <algorithm>
#include <array>
#include <string>

#include "text/statement_tokens.h"

namespace zembrova::console {
namespace {

using text::Token;
using text::TokenKind;

// The default theme: the eight basic colours, grey, bold and underline, which read on dark and
// light backgrounds alike; no blue (dark on black) and no yellow (faint on white). Nothing is
// dimmed: a dimmed text after the cursor is a hint from the history.
// The console's own words, commands and procedure words, share one colour.
constexpr std::array<std::string_view, 14> kTheme = {
    "",            // kPlain
    "\x1b[1m",     // kKeyword: bold
    "",            // kIdentifier
    "\x1b[1;35m",  // kLabel: bold magenta
    "\x1b[35m",    // kProperty: magenta
    "\x1b[32m",    // kString: green
    "\x1b[36m",    // kNumber: cyan
    "\x1b[1;36m",  // kParameter: bold cyan
    "\x1b[90m",    // kComment: grey
    "\x1b[1m",     // kBracket: bold
    "\x1b[1;4m",   // kMatch: bold underlined
    "\x1b[4;31m",  // kError: red underlined
    "\x1b[1;32m",  // kCommand: bold green
    "\x1b[1;32m",  // kProcedure: bold green
};
static_assert(kTheme.size() == static_cast<std::size_t>(Paint::kProcedure) + 1);

Paint paint_of(const Token& token) {
  switch (token.kind) {
    case TokenKind::kSpace:
    case TokenKind::kSign:
      return Paint::kPlain;
    case TokenKind::kKeyword:
      return Paint::kKeyword;
    case TokenKind::kIdentifier:
      return Paint::kIdentifier;
    case TokenKind::kLabel:
    case TokenKind::kEdgeLabel:
      return Paint::kLabel;
    case TokenKind::kProperty:
      return Paint::kProperty;
    case TokenKind::kString:
    case TokenKind::kName:
      return token.closed ? Paint::kString : Paint::kError;
    case TokenKind::kNumber:
      return Paint::kNumber;
    case TokenKind::kParameter:
      return Paint::kParameter;
    case TokenKind::kComment:
      return token.closed ? Paint::kComment : Paint::kError;
    case TokenKind::kOpen:
    case TokenKind::kClose:
      return Paint::kBracket;
    case TokenKind::kProcedure:
      return Paint::kProcedure;
    case TokenKind::kCommand:
      return Paint::kCommand;
  }
  return Paint::kPlain;
}

constexpr std::size_t kNoPartner = static_cast<std::size_t>(-1);

char opening_of(char close) { return close == ')' ? '(' : close == ']' ? '[' : '{'; }

// For each token, the index of the bracket that pairs with it, or kNoPartner. A closing bracket
// pairs with the innermost one open when that is of its kind; otherwise it has none, and the
// brackets open stay as they were (as in the statement tokens).
std::vector<std::size_t> bracket_partners(std::string_view text, const std::vector<Token>& tokens) {
  std::vector<std::size_t> partners(tokens.size(), kNoPartner);
  std::vector<std::size_t> open;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].kind == TokenKind::kOpen) {
      open.push_back(i);
    } else if (tokens[i].kind == TokenKind::kClose && !open.empty() &&
               text[tokens[open.back()].begin] == opening_of(text[tokens[i].begin])) {
      partners[i] = open.back();
      partners[open.back()] = i;
      open.pop_back();
    }
  }
  return partners;
}

// The index of the bracket token at byte `at`, or kNoPartner.
std::size_t bracket_at(const std::vector<Token>& tokens, std::size_t at) {
  const auto token = std::upper_bound(tokens.begin(), tokens.end(), at,
                                      [](std::size_t at, const Token& t) { return at < t.end; });
  if (token == tokens.end() ||
      (token->kind != TokenKind::kOpen && token->kind != TokenKind::kClose)) {
    return kNoPartner;
  }
  return static_cast<std::size_t>(token - tokens.begin());
}

}  // namespace

std::vector<PaintSpan> paint_line(std::string_view before, std::string_view line,
                                  std::size_t cursor) {
  // The lines of a statement are joined by line feeds, so a "//" comment ends with its line.
  std::string joined;
  std::string_view text = line;
  if (!before.empty()) {
    joined.reserve(before.size() + 1 + line.size());
    joined.append(before).append(1, '\n').append(line);
    text = joined;
  }
  const std::size_t offset = text.size() - line.size();
  const std::vector<Token> tokens = text::statement_tokens(text);
  const std::vector<std::size_t> partners = bracket_partners(text, tokens);

  // The bracket at the cursor, else the one just before it, and its partner.
  std::size_t cursor_bracket = kNoPartner;
  if (cursor < line.size()) cursor_bracket = bracket_at(tokens, offset + cursor);
  if (cursor_bracket == kNoPartner && cursor > 0 && cursor <= line.size()) {
    cursor_bracket = bracket_at(tokens, offset + cursor - 1);
  }
  const std::size_t matched = cursor_bracket == kNoPartner ? kNoPartner : partners[cursor_bracket];

  std::vector<PaintSpan> spans;
  const auto first = std::upper_bound(tokens.begin(), tokens.end(), offset,
                                      [](std::size_t at, const Token& t) { return at < t.end; });
  for (auto token = first; token != tokens.end(); ++token) {
    const auto index = static_cast<std::size_t>(token - tokens.begin());
    Paint paint = paint_of(*token);
    if (matched != kNoPartner && (index == cursor_bracket || index == matched)) {
      paint = Paint::kMatch;
    } else if (token->kind == TokenKind::kClose && partners[index] == kNoPartner) {
      paint = Paint::kError;
    }
    const std::size_t begin = std::max(token->begin, offset) - offset;
    const std::size_t end = token->end - offset;
    if (!spans.empty() && spans.back().paint == paint) {
      spans.back().end = end;
    } else {
      spans.push_back({begin, end, paint});
    }
  }
  return spans;
}

std::string_view paint_sequence(Paint paint) { return kTheme[static_cast<std::size_t>(paint)]; }

}  // namespace zembrova::console
