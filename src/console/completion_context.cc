#include "console/completion_context.h"

#include <optional>
#include <span>

#include "text/procedure_words.h"
#include "text/statement_tokens.h"

namespace zembrova::console {
namespace {

using text::Token;
using text::TokenKind;

// The tokens of a text with the text, for reading token texts.
struct Tokens {
  std::string_view text;
  std::vector<Token> all;

  std::string_view text_of(const Token& token) const {
    return text.substr(token.begin, token.end - token.begin);
  }
  bool is(const Token& token, std::string_view sign) const { return text_of(token) == sign; }
};

// The tokens of the statement that `text` ends in: those after its last ";" in plain text.
std::span<const Token> last_statement(const Tokens& tokens) {
  std::span<const Token> all(tokens.all);
  for (std::size_t i = all.size(); i > 0; --i) {
    if (all[i - 1].kind == TokenKind::kSign && tokens.is(all[i - 1], ";")) return all.subspan(i);
  }
  return all;
}

// The index of the last token before `end` that is not blank.
std::optional<std::size_t> last_word(std::span<const Token> tokens, std::size_t end) {
  for (std::size_t i = end; i > 0; --i) {
    if (tokens[i - 1].kind != TokenKind::kSpace) return i - 1;
  }
  return std::nullopt;
}

// The opening bracket of a closing one.
char opening_of(char close) { return close == ')' ? '(' : close == ']' ? '[' : '{'; }

// Keeps the brackets open over the tokens as the statement tokens do: a closing bracket without
// its opening one closes nothing.
void follow_brackets(const Tokens& tokens, const Token& token, std::string& open) {
  if (token.kind == TokenKind::kOpen) {
    open += tokens.text_of(token).front();
  } else if (token.kind == TokenKind::kClose && !open.empty() &&
             open.back() == opening_of(tokens.text_of(token).front())) {
    open.pop_back();
  }
}

// The innermost bracket still open before token `end`: '(', '[' or '{', or 0 for none.
char open_bracket(const Tokens& tokens, std::span<const Token> statement, std::size_t end) {
  std::string open;
  for (const Token& token : statement.first(end)) follow_brackets(tokens, token, open);
  return open.empty() ? '\0' : open.back();
}

bool is_word(TokenKind kind) {
  return kind == TokenKind::kIdentifier || kind == TokenKind::kKeyword;
}

bool is_plain(TokenKind kind) {
  return kind != TokenKind::kString && kind != TokenKind::kName && kind != TokenKind::kComment;
}

// Whether token `end` ends the console's words CALL PROC (found as the statement rules find
// them: text/procedure_words.h).
bool ends_call_proc(const Tokens& tokens, std::span<const Token> statement, std::size_t end) {
  if (statement[end].kind != TokenKind::kProcedure) return false;
  std::size_t from = end;
  while (from > 0 && is_plain(statement[from - 1].kind)) --from;
  const std::string_view plain =
      tokens.text.substr(statement[from].begin, statement[end].end - statement[from].begin);
  const std::vector<text::ProcedureWords> words = text::find_procedure_words(plain);
  return !words.empty() && words.back().end == plain.size() &&
         words.back().form == text::ProcedureForm::kCall;
}

CompletionContext label_context(const Tokens& tokens, std::span<const Token> statement,
                                std::size_t sign) {
  const std::optional<std::size_t> before = last_word(statement, sign);
  const TokenKind kind = before ? statement[*before].kind : TokenKind::kSpace;
  const char bracket = open_bracket(tokens, statement, sign);
  if (tokens.is(statement[sign], "|")) {
    // Alternatives of a label: "[:knows|likes"; a "|" elsewhere is no label's.
    if (kind == TokenKind::kLabel) return {CompletionContext::Kind::kVertexLabels};
    if (kind == TokenKind::kEdgeLabel) return {CompletionContext::Kind::kEdgeLabels};
    return {};
  }
  // ":" after the bracket, the pattern's variable or a label before it ("(p:person:employee").
  const bool in_pattern = kind == TokenKind::kOpen || is_word(kind) || kind == TokenKind::kLabel ||
                          kind == TokenKind::kEdgeLabel;
  if (!in_pattern) return {};
  if (bracket == '(') return {CompletionContext::Kind::kVertexLabels};
  if (bracket == '[') return {CompletionContext::Kind::kEdgeLabels};
  return {};
}

// The labels bound over `range`: each label with the variable of the innermost pattern open, the
// word just after its "(" or "[".
std::vector<Binding> bindings_in(const Tokens& tokens, std::span<const Token> range) {
  std::string open;  // the brackets open
  // The variables of the brackets open, empty for none (a map has none).
  std::vector<std::string_view> variables;
  bool looking = false;  // for the word after an opening bracket
  std::vector<Binding> bindings;
  for (const Token& token : range) {
    if (token.kind == TokenKind::kSpace) continue;
    if (looking) {
      looking = false;
      if (is_word(token.kind)) {
        variables.back() = tokens.text_of(token);
        continue;
      }
    }
    const std::size_t depth = open.size();
    follow_brackets(tokens, token, open);
    if (open.size() > depth) {
      variables.emplace_back();
      looking = open.back() != '{';
    } else if (open.size() < depth) {
      variables.pop_back();
    } else if ((token.kind == TokenKind::kLabel || token.kind == TokenKind::kEdgeLabel) &&
               !variables.empty() && !variables.back().empty()) {
      bindings.push_back({variables.back(), tokens.text_of(token)});
    }
  }
  return bindings;
}

}  // namespace

CompletionContext completion_context(std::string_view text) {
  const Tokens tokens{text, text::statement_tokens(text)};
  if (tokens.all.empty()) return {};
  const Token& end = tokens.all.back();
  // A "//" comment ends before its line feed: the text ends inside it.
  const bool in_line_comment =
      end.kind == TokenKind::kComment && tokens.text_of(end).starts_with("//");
  if (!end.closed || in_line_comment) return {CompletionContext::Kind::kNothing};

  const std::span<const Token> statement = last_statement(tokens);
  const std::optional<std::size_t> last = last_word(statement, statement.size());
  if (!last) return {};
  const Token& token = statement[*last];
  const bool adjacent = *last + 1 == statement.size();
  if (tokens.is(token, "$") && adjacent) return {CompletionContext::Kind::kParameters};
  if (token.kind == TokenKind::kSign && (tokens.is(token, ":") || tokens.is(token, "|"))) {
    return label_context(tokens, statement, *last);
  }
  if (token.kind == TokenKind::kSign && tokens.is(token, ".") && adjacent && *last > 0) {
    const Token& owner = statement[*last - 1];
    if (owner.kind == TokenKind::kProperty) return {CompletionContext::Kind::kProperties};
    if (!is_word(owner.kind)) return {};
    CompletionContext context{CompletionContext::Kind::kProperties};
    const std::string_view variable = tokens.text_of(owner);
    for (const Binding& binding : bindings_in(tokens, statement)) {
      if (binding.variable == variable) context.labels.push_back(binding.label);
    }
    return context;
  }
  if (ends_call_proc(tokens, statement, *last)) return {CompletionContext::Kind::kProcedures};
  return {};
}

std::vector<Binding> bound_labels(std::string_view text) {
  const Tokens tokens{text, text::statement_tokens(text)};
  return bindings_in(tokens, tokens.all);
}

std::vector<PropertyRead> property_reads(std::string_view text) {
  const Tokens tokens{text, text::statement_tokens(text)};
  std::vector<PropertyRead> reads;
  for (std::size_t i = 2; i < tokens.all.size(); ++i) {
    const Token& owner = tokens.all[i - 2];
    if (tokens.all[i].kind == TokenKind::kProperty && is_word(owner.kind) &&
        tokens.is(tokens.all[i - 1], ".")) {
      reads.push_back({tokens.text_of(owner), tokens.text_of(tokens.all[i])});
    }
  }
  return reads;
}

}  // namespace zembrova::console
