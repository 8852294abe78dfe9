#include "console/param_lines.h"

#include "settings/params.h"

namespace zembrova::console {
namespace {

constexpr std::string_view kBlanks = " \t";

// The command's name ("\set") and what follows it, the line's leading blanks left out.
std::pair<std::string_view, std::string_view> split_command(std::string_view line) {
  // On a blank line the search gives npos, which std::min turns into the line's size, so that both
  // views come out empty.
  const std::size_t start = std::min(line.find_first_not_of(kBlanks), line.size());
  line.remove_prefix(start);
  const std::size_t end = std::min(line.find_first_of(kBlanks), line.size());
  return {line.substr(0, end), line.substr(end)};
}

std::string_view drop_leading_blanks(std::string_view text) {
  return text.substr(std::min(text.find_first_not_of(kBlanks), text.size()));
}

}  // namespace

bool is_param_line(std::string_view line) {
  const std::string_view name = split_command(line).first;
  return name == "\\set" || name == "\\unset";
}

tl::expected<std::string, std::string> apply_param_line(std::string_view line, ParamMap& params) {
  const auto [command, rest] = split_command(line);
  const std::string_view arguments = drop_leading_blanks(rest);
  const auto refuse = [name = command](std::string_view why) {
    return tl::unexpected(std::string(name) + ": " + std::string(why));
  };
  if (command == "\\set" && arguments.empty()) return param_listing(params);
  const std::size_t name_end = std::min(arguments.find_first_of(kBlanks), arguments.size());
  const std::string_view name = arguments.substr(0, name_end);
  if (command == "\\unset") {
    if (name.empty()) return refuse("expects a parameter name");
    if (name_end != arguments.size() && !drop_leading_blanks(arguments.substr(name_end)).empty()) {
      return refuse("expects only a parameter name");
    }
    // Removing a parameter that is not in the map succeeds too.
    if (const auto found = params.find(name); found != params.end()) params.erase(found);
    return std::string();
  }
  // The value is everything after the one blank that ends the name, blanks included.
  const std::string_view value =
      name_end < arguments.size() ? arguments.substr(name_end + 1) : std::string_view();
  if (auto set = set_param(params, name, std::string(value),
                           {.source = Origin::Source::kCommand, .name = "\\set"});
      !set) {
    return refuse(set.error());
  }
  return std::string();
}

// The pieces are views into `text`, which must outlive them. Three lines `a`, `\set x 1` and `b`
// give three pieces, the first with its newline.
std::vector<FilePiece> file_pieces(std::string_view text) {
  std::vector<FilePiece> pieces;
  std::size_t statements_start = 0;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find('\n', start), text.size());
    std::string_view line = text.substr(start, end - start);
    if (is_param_line(line)) {
      if (start > statements_start) {
        pieces.push_back({false, text.substr(statements_start, start - statements_start)});
      }
      // Otherwise the carriage return of a CRLF line would end up in the value.
      if (line.ends_with('\r')) line.remove_suffix(1);
      pieces.push_back({true, line});
      // After a last line without a newline this is text.size() + 1, where substr() would throw;
      // the check after the loop keeps it from being called.
      statements_start = end + 1;
    }
    start = end + 1;
  }
  if (statements_start < text.size()) pieces.push_back({false, text.substr(statements_start)});
  return pieces;
}

}  // namespace zembrova::console
