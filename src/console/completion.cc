#include "console/completion.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "console/commands.h"
#include "text/unicode.h"

namespace zembrova::console {
namespace {

// The console's own statement words and the common words of the query language.
constexpr std::array<std::string_view, 46> kStatementWords = {
    "AND",    "AS",     "ASC",    "BEGIN",  "BY",       "CALL", "CASE",  "COUNT",
    "CREATE", "DELETE", "DESC",   "DETACH", "DISTINCT", "DROP", "ELSE",  "END",
    "EXISTS", "FALSE",  "IN",     "INDEX",  "INSERT",   "IS",   "LIMIT", "MATCH",
    "MERGE",  "NOT",    "NULL",   "ON",     "OPTIONAL", "OR",   "ORDER", "PROC",
    "REMOVE", "RETURN", "SCHEMA", "SET",    "SHOW",     "SKIP", "THEN",  "TRUE",
    "UNION",  "UNWIND", "USE",    "WHEN",   "WHERE",    "WITH",
};

// The result rows looked at for names: enough for the names a result shows, without going
// through a large result twice.
constexpr std::size_t kRowsLearnt = 64;

bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() &&
         text::equal_ignoring_ascii_case(text.substr(0, prefix.size()), prefix);
}

std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower;
}

// The first word of a command line, with its backslash.
std::string_view command_of(std::string_view line) {
  line = text::trim(line);
  return line.substr(0, line.find_first_of(" \t"));
}

}  // namespace

void Completer::learn_name(std::string_view name) {
  if (is_name(name, NameScan{}.max_name_length)) names_.add(name);
}

void Completer::learn(const output::Batch& batch, const value::LabelMap& labels) {
  for (std::size_t column = 0; column < batch.column_count(); ++column) {
    const std::string_view name = batch.column_name(column);
    learn_name(name);
    if (const std::size_t dot = name.rfind('.'); dot != std::string_view::npos) {
      learn_name(name.substr(dot + 1));
    }
  }
  for (const auto& [id, label] : labels) learn_name(label);
  std::string cell;
  const std::size_t rows = std::min(batch.row_count(), kRowsLearnt);
  for (std::size_t row = 0; row < rows; ++row) {
    for (std::size_t index = 0; index < batch.cell_count(row); ++index) {
      cell.clear();
      batch.append_text(row, index, cell);
      for (std::string_view name : shown_names(cell)) names_.add(name);
    }
  }
}

Completer::Completion Completer::complete(std::string_view before, std::string_view word) const {
  Completion completion;
  std::vector<std::string>& words = completion.words;
  const auto offer = [&words, word](std::string_view candidate) {
    if (starts_with_ignoring_case(candidate, word)) words.emplace_back(candidate);
  };
  if (text::trim(before).starts_with('\\')) {
    const std::string_view command = command_of(before);
    if (command_takes_file(command)) {
      completion.kind = Kind::kFiles;
      return completion;
    }
    for (std::string_view argument : command_argument_words(command)) offer(argument);
    return completion;
  }
  if (text::trim(before).empty() && word.starts_with('\\')) {
    for (std::string_view command : command_names()) offer(command);
    return completion;
  }
  const std::string upper = text::to_upper(before);
  const std::string_view trimmed = text::trim(upper);
  if (trimmed.ends_with("CALL PROC")) {
    for (const std::string& name : procedures_.names()) offer(name);
    std::sort(words.begin(), words.end());
    completion.space_after = false;
    return completion;
  }
  // Statement words in the case of what was typed.
  const bool lower = !word.empty() && std::islower(static_cast<unsigned char>(word[0]));
  for (std::string_view statement_word : kStatementWords) {
    if (starts_with_ignoring_case(statement_word, word)) {
      words.push_back(lower ? lower_ascii(statement_word) : std::string(statement_word));
    }
  }
  // Names as they were shown, in byte order: those that match the case typed, else any.
  std::vector<std::string> names;
  for (const std::string& name : names_.oldest_first()) {
    if (name.starts_with(word)) names.push_back(name);
  }
  if (names.empty()) {
    for (const std::string& name : names_.oldest_first()) {
      if (starts_with_ignoring_case(name, word)) names.push_back(name);
    }
  }
  std::sort(names.begin(), names.end());
  words.insert(words.end(), names.begin(), names.end());
  return completion;
}

const char* Completer::word_breaks(std::string_view line) {
  // A command's argument is a file name or a word: it ends only at blanks.
  if (text::trim(line).starts_with('\\')) return " \t";
  return " \t\n\"'`@$><=;|&{}()[]:.,+-*/";
}

}  // namespace zembrova::console
