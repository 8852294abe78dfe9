#include "console/procedures.h"

#include <vector>

#include "text/unicode.h"

namespace zembrova::console {
namespace {

std::vector<std::string_view> split_all(std::string_view text, std::string_view separator) {
  std::vector<std::string_view> parts;
  for (std::size_t end; (end = text.find(separator)) != std::string_view::npos;) {
    parts.push_back(text.substr(0, end));
    text.remove_prefix(end + separator.size());
  }
  parts.push_back(text);
  return parts;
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
  std::vector<std::string_view> parts = split_all(definition, "BEGIN");
  if (parts.size() != 2) {
    out << "Attention: Create proc_name ...\n";
    return std::nullopt;
  }
  std::vector<std::string_view> head = text::words(parts[0]);
  if (head.size() != 3) {
    out << "Attention: invalid proc name " << debug_word_list(head) << '\n';
    return std::nullopt;
  }
  std::string_view body = parts[1].substr(0, parts[1].find("END;"));
  if (body.empty()) {
    out << "Attention: proc body is empty\n";
    return std::nullopt;
  }
  return ProcDefinition{std::string(head[2]), std::string(body)};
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
  for (std::string_view piece : split_all(*body, ";")) {
    std::string_view statement = text::trim(piece);
    if (statement.empty()) continue;
    // The procedure goes on whatever a statement's outcome; execution has reported it already.
    (void)run(statement);
  }
  out << "proc '" << call << "' executed successfully\n";
}

}  // namespace zembrova::console
