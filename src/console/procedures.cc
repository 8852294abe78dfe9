#include "console/procedures.h"

#include <vector>

#include "text/procedure_words.h"
#include "text/statement_scanner.h"
#include "text/unicode.h"

namespace zembrova::console {
namespace {

// Where a keyword was found in a text: its bytes [at, end).
struct Found {
  std::size_t at;
  std::size_t end;
};

// The occurrences of `keyword` in the plain text of `text` (text/statement_scanner.h), found as
// in its upper-cased form, also inside longer words: left to right, not overlapping.
std::vector<Found> find_keyword(std::string_view text, std::string_view keyword) {
  std::vector<Found> found;
  text::RegionScanner scanner(text);
  while (const std::optional<text::Region> region = scanner.next()) {
    if (region->kind != text::RegionKind::kPlain) continue;
    const std::string_view plain = text.substr(0, region->end);
    for (std::size_t at = region->begin; at < plain.size();) {
      if (const std::optional<std::size_t> end = text::upper_match_end(plain, at, keyword)) {
        found.push_back({at, *end});
        at = *end;
      } else {
        ++at;
      }
    }
  }
  return found;
}

// ["CREATE", "PROC"]: the words quoted and escaped, separated by ", ", in square brackets.
std::string debug_word_list(const std::vector<std::string_view>& words) {
  std::string out = "[";
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) out += ", ";
    text::append_debug_quote(out, words[i]);
  }
  out += ']';
  return out;
}

}  // namespace

std::optional<ProcDefinition> extract_proc_info(std::string_view definition, std::ostream& out) {
  const std::vector<Found> begins = find_keyword(definition, "BEGIN");
  if (begins.size() != 1) {
    out << "Attention: Create proc_name ...\n";
    return std::nullopt;
  }
  const std::string head = text::to_upper(definition.substr(0, begins[0].at));
  const std::vector<std::string_view> head_words = text::words(head);
  if (head_words.size() != 3) {
    out << "Attention: invalid proc name " << debug_word_list(head_words) << '\n';
    return std::nullopt;
  }
  // The text after "BEGIN" starts in plain text, so it scans as it does in the definition.
  std::string_view body = definition.substr(begins[0].end);
  if (const std::vector<Found> ends = find_keyword(body, "END;"); !ends.empty()) {
    body = body.substr(0, ends[0].at);
  }
  if (body.empty()) {
    out << "Attention: proc body is empty\n";
    return std::nullopt;
  }
  return ProcDefinition{std::string(head_words[2]), std::string(body)};
}

std::optional<std::string> get_proc_body(std::string_view call, const ProcManager& store,
                                         std::ostream& out) {
  std::vector<std::string_view> words = text::words(call);
  if (words.size() != 3) {
    out << "Attention: invalid call proc " << call << '\n';
    return std::nullopt;
  }
  std::string_view name = words[2];
  while (name.ends_with(';')) name.remove_suffix(1);
  return store.get_proc(name);
}

void define_proc(std::string_view definition, ProcManager& store, std::ostream& out) {
  std::optional<ProcDefinition> parsed = extract_proc_info(definition, out);
  if (!parsed) return;
  store.insert(parsed->name, std::move(parsed->body));
  out << "Create proc '" << parsed->name << "' successfully\n";
}

void call_proc(std::string_view call, const ProcManager& store, const BodyStatementRunner& run,
               std::ostream& out) {
  std::optional<std::string> body = get_proc_body(call, store, out);
  if (!body) {
    out << "proc " << call << " executed fail\n";
    return;
  }
  const std::vector<std::string_view> statements = text::script_statements(*body);
  std::size_t failed = 0;
  // The procedure goes on whatever a statement's outcome; execution has reported it already.
  for (std::string_view statement : statements) {
    if (!run(statement).is_finished()) ++failed;
  }
  if (failed == 0) {
    out << "proc '" << call << "' executed successfully\n";
  } else {
    out << "proc '" << call << "' failed: " << failed << " of " << statements.size()
        << " statements failed\n";
  }
}

}  // namespace zembrova::console
