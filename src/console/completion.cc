/*
 * Finds the candidates for the word being typed from the text before it. A command on an entry's
 * first line is completed from the command table; other text is joined to the entry's earlier
 * lines, classified, and completed with procedures, parameters, keywords or names seen in results.
 * Those names come from learn, which relies on the labels that begin_result took from the
 * statement, so begin_result has to be called before that statement's batches arrive.
 */
#include "console/completion.h"

#include <algorithm>
#include <cctype>

#include "console/commands.h"
#include "text/statement_tokens.h"
#include "text/unicode.h"

namespace zembrova::console {
namespace {

// An empty prefix matches every text. Only ASCII letters are compared without case; other
// characters must be the same.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         text::equal_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  // The cast matters for UTF-8 text: where char is signed, bytes above 127 are negative, and
  // std::tolower is undefined for those.
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The first word of a command line, with its backslash.
std::string_view command_of(std::string_view line) {
  line = text::trim(line);
  return line.substr(0, line.find_first_of(" \t"));
}

// The names that begin with `word` in its case, or when none does those that begin with it in
// any case.
std::vector<std::string> matching(const std::vector<std::string_view>& names,
                                  std::string_view word) {
  std::vector<std::string> found;
  for (std::string_view name : names) {
    if (name.starts_with(word)) found.emplace_back(name);
  }
  // The looser pass runs only if the exact one found nothing. With the names "Person" and
  // "personal", "per" gives just "personal", while "PER" gives both.
  if (found.empty()) {
    for (std::string_view name : names) {
      if (starts_with_ignoring_case(name, word)) found.emplace_back(name);
    }
  }
  return found;
}

void sort_once(std::vector<std::string>& words) {
  // std::unique drops only neighbouring duplicates, so the sort must come first. Duplicates are
  // normal here, as two labels may share a property.
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
}

}  // namespace

void Completer::begin_result(std::string_view statement) {
  statement_.assign(statement);
  statement_labels_ = statement_labels(statement_);
}

void Completer::learn(const output::Batch& batch, const value::LabelMap& labels) {
  learn_result(batch, labels, statement_labels_, names_);
}

std::vector<std::string> Completer::statement_names(const CompletionContext& context,
                                                    std::string_view word) const {
  using Context = CompletionContext::Kind;
  std::vector<std::string> names;
  switch (context.kind) {
    case Context::kVertexLabels:
      names = matching(names_.of_kind(NameKind::kVertexLabel), word);
      break;
    case Context::kEdgeLabels:
      names = matching(names_.of_kind(NameKind::kEdgeLabel), word);
      break;
    case Context::kProperties: {
      std::vector<std::string_view> properties;
      for (std::string_view label : context.labels) {
        const std::vector<std::string_view> of_label = names_.properties_of(label);
        properties.insert(properties.end(), of_label.begin(), of_label.end());
      }
      names = matching(properties, word);
      // Widens the search step by step: properties of the labels in the context, then any known
      // property, then any name at all. If the labels have only "name", typing "na" stops at the
      // first step and "we" can still find "weight" of another label.
      if (names.empty()) names = matching(names_.of_kind(NameKind::kProperty), word);
      break;
    }
    // Other kinds, keywords among them, have no list of their own and go on to the search through
    // all names.
    default:
      break;
  }
  // A name the results have shown without saying what it names may still be meant.
  if (names.empty()) names = matching(names_.all(), word);
  return names;
}

Completer::Completion Completer::complete(std::string_view before, std::string_view word) const {
  Completion completion;
  std::vector<std::string>& words = completion.words;
  const auto offer = [&words, word](std::string_view candidate) {
    // Adds the candidate in its own spelling, so "\FO" is completed to "\format", the form the
    // command lookup accepts.
    if (starts_with_ignoring_case(candidate, word)) words.emplace_back(candidate);
  };
  // Only the first line of an entry can be a command; on a later line a backslash is part of the
  // statement. `before` already holds the command here, so `word` is its argument.
  if (earlier_lines_.empty() && text::trim(before).starts_with('\\')) {
    const std::string_view command = command_of(before);
    if (command_takes_file(command)) {
      // No names are listed here: the kind tells the caller to complete file names itself.
      completion.kind = Kind::kFiles;
      return completion;
    }
    for (std::string_view argument : command_argument_words(command)) offer(argument);
    sort_once(words);
    return completion;
  }
  // Nothing but blanks precede the word, so the command's name itself is still being typed. This
  // needs the backslash to stay in the word, so word_breaks must not list it.
  if (earlier_lines_.empty() && text::trim(before).empty() && word.starts_with('\\')) {
    for (std::string_view command : command_names()) offer(command);
    sort_once(words);
    return completion;
  }
  // The line break keeps the last word of one line apart from the first of the next, and what an
  // earlier line left open still counts for the context.
  const std::string statement =
      earlier_lines_.empty() ? std::string(before) : earlier_lines_ + "\n" + std::string(before);
  const CompletionContext context = completion_context(statement);
  using Context = CompletionContext::Kind;
  switch (context.kind) {
    case Context::kNothing:
      return completion;
    case Context::kProcedures:
      for (const std::string& name : procedures_.names()) offer(name);
      completion.space_after = false;
      break;
    case Context::kParameters:
      if (params_ != nullptr) {
        std::vector<std::string_view> names;
        for (const auto& [name, param] : *params_) names.push_back(name);
        words = matching(names, word);
      }
      break;
    case Context::kKeywords: {
      // The first letter typed decides: "ma" gets keywords in lower case, while "Ma" or an empty
      // word gets them as the list spells them.
      const bool lower = !word.empty() && std::islower(static_cast<unsigned char>(word[0]));
      for (std::string_view keyword : text::statement_keywords()) {
        if (starts_with_ignoring_case(keyword, word)) {
          words.push_back(lower ? lower_ascii(keyword) : std::string(keyword));
        }
      }
      // Learned names are offered beside the keywords, because a name may also stand where a
      // keyword can.
      const std::vector<std::string> names = statement_names(context, word);
      words.insert(words.end(), names.begin(), names.end());
      break;
    }
    default:
      words = statement_names(context, word);
      break;
  }
  sort_once(words);
  return completion;
}

const char* Completer::word_breaks(std::string_view line) {
  // A command's argument is a file name or a word: it ends only at blanks.
  if (text::trim(line).starts_with('\\')) return " \t";
  // Splitting at ":" turns "n:Per" into the word "Per" with "n:" before it, which leaves the colon
  // to the context. For a command these breaks would cut "\i dir/a-b.txt" down to "txt".
  return " \t\n\"'`@$><=;|&{}()[]:.,+-*/";
}

}  // namespace zembrova::console
