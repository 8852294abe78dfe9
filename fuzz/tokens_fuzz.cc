// The statement tokens and the line paints: the tokens make up the text with none empty, the
// strings, names and comments among them are exactly the scanner's regions, every ";" that is a
// sign is exactly where the statement split cuts, the procedure words are marked exactly where
// the statement rules find them, and the paints of a line make up the line.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/line_paint.h"
#include "support/finding.h"
#include "text/procedure_words.h"
#include "text/statement_scanner.h"
#include "text/statement_tokens.h"
#include "text/unicode.h"

namespace {

using namespace zembrova;
using fuzz::expect;
using text::Token;
using text::TokenKind;

// A kind that is not listed falls to the default and skips the word checks in
// check_statement_tokens, so a new kind of word must be added here to be held to them.
bool is_word(TokenKind kind) {
  switch (kind) {
    case TokenKind::kKeyword:
    case TokenKind::kIdentifier:
    case TokenKind::kLabel:
    case TokenKind::kEdgeLabel:
    case TokenKind::kProperty:
    case TokenKind::kProcedure:
    case TokenKind::kNumber:
    case TokenKind::kParameter:
      return true;
    default:
      return false;
  }
}

bool is_region(TokenKind kind) {
  return kind == TokenKind::kString || kind == TokenKind::kName || kind == TokenKind::kComment;
}

// Relies on the caller having checked that the tokens are non-empty and follow each other without
// gaps, and that the text is no command line.
void check_statement_tokens(std::string_view text, const std::vector<Token>& tokens) {
  // Strings, names and comments are the scanner's regions, and nothing else is.
  std::vector<text::Region> regions;
  text::RegionScanner scanner(text);
  while (const std::optional<text::Region> region = scanner.next()) {
    if (region->kind != text::RegionKind::kPlain) regions.push_back(*region);
  }
  std::size_t next_region = 0;
  std::vector<std::size_t> semicolons;
  bool procedure = false;
  for (const Token& token : tokens) {
    const std::string_view body = text.substr(token.begin, token.end - token.begin);
    if (is_region(token.kind)) {
      // Both lists run in text order, so one index pairs them. The size test comes first and keeps
      // that index within the list when there are more such tokens than regions.
      expect(next_region < regions.size() && regions[next_region].begin == token.begin &&
                 regions[next_region].end == token.end &&
                 regions[next_region].closed == token.closed,
             "a string, name or comment token that is not the scanner's region");
      ++next_region;
    }
    expect(token.kind != TokenKind::kCommand, "a command token in a statement");
    if (token.kind == TokenKind::kSpace) {
      expect(text::trim(body).empty(), "a blank token holds more than white space");
    }
    if (token.kind == TokenKind::kOpen || token.kind == TokenKind::kClose ||
        token.kind == TokenKind::kSign) {
      expect(body.size() == 1, "a bracket or sign of more than one byte");
      if (body == ";") semicolons.push_back(token.begin);
    }
    if (is_word(token.kind)) {
      expect(text::trim(body) == body, "a word holds white space at its edge");
      // The first byte is exempt, so a word may start with one of these signs but not hold one
      // later. Stepping past it needs a body of at least one byte.
      expect(std::none_of(body.begin() + 1, body.end(),
                          [](char c) { return c == ';' || c == '(' || c == ')' || c == '\''; }),
             "a word holds a sign");
    }
    if (token.kind == TokenKind::kKeyword) {
      const std::string upper = text::to_upper(body);
      const std::span<const std::string_view> keywords = text::statement_keywords();
      // The search needs the keyword list sorted and in upper case, while the token itself may be
      // written in any case.
      expect(std::binary_search(keywords.begin(), keywords.end(), upper), "an unknown keyword");
    }
    procedure = procedure || token.kind == TokenKind::kProcedure;
  }
  // The loop catches a token without a region, and this catches the reverse: with three regions
  // and two matching tokens the index stops at 2.
  expect(next_region == regions.size(), "a region of the scanner that is no token");

  // The ";" signs are where the statement split cuts.
  std::vector<std::size_t> cuts;
  const std::vector<std::string_view> pieces = text::split_plain(text, ";");
  // A cut is the offset just past each piece but the last, which works only while the pieces are
  // views into the text. For "a;bc;d" the pieces start at 0, 2 and 5, so the cuts are 1 and 4.
  for (std::size_t i = 0; i + 1 < pieces.size(); ++i) {
    cuts.push_back(static_cast<std::size_t>(pieces[i].data() - text.data()) + pieces[i].size());
  }
  expect(semicolons == cuts, "the ';' signs are not the statement ends");
  for (std::string_view statement : text::script_statements(text)) {
    const auto begin = static_cast<std::size_t>(statement.data() - text.data());
    const std::size_t end = begin + statement.size();
    // The range is half open, so a ";" right after a statement, at its end offset, passes.
    expect(std::none_of(semicolons.begin(), semicolons.end(),
                        [&](std::size_t at) { return at >= begin && at < end; }),
           "a ';' sign inside a statement");
  }

  // One flag covers the whole text, so this compares whether procedure words occur in either form,
  // not where they stand.
  expect(procedure == (text::has_procedure_words(text, text::ProcedureForm::kDefinition) ||
                       text::has_procedure_words(text, text::ProcedureForm::kCall)),
         "procedure words marked where the statement rules find none, or the other way round");
}

// The paints of the text's last line after its earlier lines, the cursor chosen by `pick`.
void check_paints(std::string_view text, std::uint8_t pick) {
  // The last line feed belongs to neither part. Without one the whole text is the line, and text
  // that ends in one leaves an empty line to paint.
  const std::size_t line_feed = text.rfind('\n');
  const std::string_view before =
      line_feed == std::string_view::npos ? std::string_view() : text.substr(0, line_feed);
  const std::string_view line =
      line_feed == std::string_view::npos ? text : text.substr(line_feed + 1);
  // The added 1 admits a cursor after the last byte and keeps the divisor above zero on an empty
  // line: with 4 bytes, a pick of 9 gives 9 % 5 = 4, the end.
  const std::size_t cursor = pick % (line.size() + 1);
  const std::vector<console::PaintSpan> spans = console::paint_line(before, line, cursor);
  std::size_t at = 0;
  std::size_t matched = 0;
  for (std::size_t i = 0; i < spans.size(); ++i) {
    const console::PaintSpan& span = spans[i];
    expect(span.begin == at && span.end > at, "a gap or an empty paint span");
    expect(i == 0 || spans[i - 1].paint != span.paint, "two spans next to each other alike");
    if (span.paint == console::Paint::kMatch) {
      // Bytes are counted, not spans: two matched brackets side by side, as in "()", must share
      // one span because neighbours may not be painted alike, and that span adds 2.
      for (std::size_t b = span.begin; b < span.end; ++b) {
        expect(std::string_view("()[]{}").find(line[b]) != std::string_view::npos,
               "a matched byte that is no bracket");
      }
      matched += span.end - span.begin;
    }
    at = span.end;
  }
  expect(at == line.size(), "the paint spans do not make up the line");
  expect(matched == 0 || matched == 1 || matched == 2, "more than two brackets matched");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::vector<Token> tokens = text::statement_tokens(input);
  std::size_t at = 0;
  for (const Token& token : tokens) {
    expect(token.begin == at && token.end > at, "a gap or an empty token");
    expect(token.closed || (is_region(token.kind) && token.end == input.size()),
           "a token left open before the end of the text");
    at = token.end;
  }
  expect(at == input.size(), "the tokens do not make up the text");

  if (const std::size_t command = text::command_begin(input); command != std::string_view::npos) {
    // Blanks before the command form one token: a command at offset 2 needs exactly two tokens,
    // the first covering bytes 0 and 1, while one at offset 0 stands alone.
    expect(tokens.back().kind == TokenKind::kCommand && tokens.back().begin == command &&
               tokens.size() == (command > 0 ? 2u : 1u),
           "a command line that is not one command token after its blanks");
  } else {
    check_statement_tokens(input, tokens);
  }
  // Empty input has no first byte to read, so the cursor is then 0.
  check_paints(input, size > 0 ? data[0] : 0);
  return 0;
}
