#include "output/dot_text.h"

#include "text/control_chars.h"
#include "text/unicode.h"

namespace zembrova::output {
namespace {

bool is_continuation(char c) { return (static_cast<unsigned char>(c) & 0xc0) == 0x80; }

// Appends the escaped form of well-formed UTF-8 text with its control characters visible,
// a line feed as "\n", to `escaped`.
void escape(std::string& escaped, std::string_view text) {
  std::size_t from = 0;
  while (from <= text.size()) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    std::string visible;
    text::append_visible(visible, text.substr(from, end - from));
    for (const char c : visible) {
      if (c == '"' || c == '\\') escaped += '\\';
      escaped += c;
    }
    if (end == text.size()) break;
    escaped += "\\n";
    from = end + 1;
  }
}

// The first line of the text, cut after kLabelLineChars code points with "…" added.
std::string label_line(std::string_view text) {
  const std::size_t line_end = text.find('\n');
  std::string_view line = text.substr(0, line_end);
  std::size_t chars = 0;
  std::size_t at = 0;
  while (at < line.size() && chars < kLabelLineChars) {
    ++at;
    while (at < line.size() && is_continuation(line[at])) ++at;
    ++chars;
  }
  std::string out(line.substr(0, at));
  if (at < line.size() || line_end != std::string_view::npos) out += "…";
  return out;
}

}  // namespace

void append_dot_string(std::string& out, std::string_view text) {
  std::string escaped;
  if (text::is_utf8(text)) {
    escape(escaped, text);
  } else {
    escape(escaped, text::lossy_utf8(text));
  }
  // Pieces end between characters and never inside an escape: a piece may end only before a
  // byte that starts a character of the escaped text (not after a lone backslash).
  out += '"';
  std::size_t piece_start = 0;
  std::size_t at = 0;
  while (at < escaped.size()) {
    std::size_t next = at + 1;
    if (escaped[at] == '\\') ++next;  // an escape pair stays in one piece
    while (next < escaped.size() && is_continuation(escaped[next])) ++next;
    if (next - piece_start > kMaxPieceBytes) {
      out.append(escaped, piece_start, at - piece_start);
      out += "\" + \"";
      piece_start = at;
    }
    at = next;
  }
  out.append(escaped, piece_start, escaped.size() - piece_start);
  out += '"';
}

void append_element_attributes(std::string& out, const std::vector<std::string_view>& lines,
                               std::size_t tooltip_only) {
  std::string label;
  std::string tooltip;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) tooltip += '\n';
    tooltip += lines[i];
    if (i == tooltip_only) continue;
    if (!label.empty()) label += '\n';
    label += label_line(lines[i]);
  }
  out += "label=";
  append_dot_string(out, label);
  out += ", tooltip=";
  append_dot_string(out, tooltip);
}

}  // namespace zembrova::output
