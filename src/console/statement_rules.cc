#include "console/statement_rules.h"

#include "text/procedure_words.h"
#include "text/unicode.h"

namespace zembrova::console {

std::optional<std::string_view> StatementBuffer::add_line(std::string_view line) {
  text_ += '\n';
  const std::size_t line_begin = text_.size();
  text_ += line;
  // The buffer trimmed reaches from the first line's text trimmed to the last one's, so only
  // the line is read for it.
  if (const std::string_view content = text::trim(line); !content.empty()) {
    const std::size_t begin = line_begin + static_cast<std::size_t>(content.data() - line.data());
    if (content_end_ == 0) content_begin_ = begin;
    content_end_ = begin + content.size();
  }
  scanner_.extend(text_);
  while (const std::optional<text::Region> region = scanner_.next()) {
    // The region that reached the end before comes once more, as far as it reaches now.
    if (!last_ || region->begin != last_->begin) before_last_ = last_;
    last_ = region;
  }
  const std::string_view trimmed =
      std::string_view(text_).substr(content_begin_, content_end_ - content_begin_);
  if (trimmed == "quit") return trimmed;
  if (trimmed.empty() || trimmed.back() != ';') return std::nullopt;
  // Only white space follows the region of the ";", so it is the last region or the one before.
  const std::size_t semicolon = content_end_ - 1;
  const text::Region& holder = semicolon >= last_->begin ? *last_ : *before_last_;
  if (holder.kind != text::RegionKind::kPlain) return std::nullopt;
  return trimmed;
}

StatementKind classify_statement(std::string_view upper) {
  if (text::has_procedure_words(upper, text::ProcedureForm::kDefinition)) {
    return StatementKind::kProcDefinition;
  }
  if (text::has_procedure_words(upper, text::ProcedureForm::kCall)) return StatementKind::kProcCall;
  return StatementKind::kServer;
}

std::vector<std::string_view> split_pieces(std::string_view statement) {
  return text::split_plain(statement, ";\n");
}

}  // namespace zembrova::console
