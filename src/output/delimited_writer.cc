// csv and tsv: the same lines, apart from the separator and how a field keeps it out.

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "output/format_writers.h"
#include "output/text_sink.h"
#include "text/byte_words.h"

namespace zembrova::output {
namespace {

class DelimitedWriter final : public ResultWriter {
 public:
  DelimitedWriter(std::FILE* stream, char separator) : sink_(stream), separator_(separator) {
    // Every special byte is below the bound but one (the backslash of tsv), so that a word with
    // no byte below it, most words of digits and letters, needs a single test.
    for (const char c : specials()) {
      if (c != '\\') bound_ = std::max<unsigned char>(bound_, static_cast<unsigned char>(c) + 1);
    }
  }

  std::error_code write_batch(const Batch& batch) override {
    std::string& out = sink_.text();
    if (!header_written_ && batch.column_count() > 0) {
      header_written_ = true;
      const std::size_t line_start = out.size();
      for (std::size_t c = 0; c < batch.column_count(); ++c) {
        if (c > 0) out += separator_;
        const std::size_t start = out.size();
        out += batch.column_name(c);
        escape_field(out, start);
      }
      end_line(line_start, batch.column_count());
    }
    for (std::size_t r = 0; r < batch.row_count(); ++r) {
      // A row with fewer cells than columns gets empty fields, as its table row shows blanks.
      const std::size_t count = batch.cell_count(r);
      const std::size_t fields = std::max(count, batch.column_count());
      const std::size_t line_start = out.size();
      for (std::size_t c = 0; c < fields; ++c) {
        if (c > 0) out += separator_;
        const std::size_t start = out.size();
        if (c < count) batch.append_text(r, c, out);
        escape_field(out, start);
      }
      end_line(line_start, fields);
      if (!sink_.row_done()) break;
    }
    return sink_.finish();
  }

 private:
  // Ends the line of `fields` fields that starts at the text's line_start. In csv a line of one
  // empty field is written as "" (an empty line, which many readers skip, would lose the row);
  // tsv has no quoting, and there the empty line is that row.
  void end_line(std::size_t line_start, std::size_t fields) {
    std::string& out = sink_.text();
    if (separator_ == ',' && fields == 1 && out.size() == line_start) out += "\"\"";
    out += '\n';
  }

  std::string_view specials() const {
    return separator_ == ',' ? std::string_view(",\"\r\n") : "\\\t\n\r";
  }

  // Rewrites the field that starts at out[start] (the rest of out) in its escaped form if it
  // needs one. Cells are written straight into the text: most need no escape, and then nothing
  // is copied.
  void escape_field(std::string& out, std::size_t start) {
    if (needs_escape(std::string_view(out).substr(start))) rewrite_escaped(out, start);
  }

  bool needs_escape(std::string_view field) const {
    // 'A' is no special byte of either format.
    return text::any_word(field, 'A',
                          [this](std::uint64_t word) { return word_needs_escape(word); });
  }

  bool word_needs_escape(std::uint64_t word) const {
    if (separator_ == '\t' && text::any_byte_is(word, '\\')) return true;
    if (!text::any_byte_below(word, bound_)) return false;
    for (const char c : specials()) {
      if (text::any_byte_is(word, c)) return true;
    }
    return false;
  }

  // Puts the escaped form of the field that starts at out[start] in its place.
  void rewrite_escaped(std::string& out, std::size_t start) {
    field_.assign(out, start);
    out.resize(start);
    if (separator_ == ',') {
      out += '"';
      for (const char c : field_) {
        if (c == '"') out += '"';
        out += c;
      }
      out += '"';
      return;
    }
    for (const char c : field_) {
      switch (c) {
        case '\\':
          out += "\\\\";
          break;
        case '\t':
          out += "\\t";
          break;
        case '\n':
          out += "\\n";
          break;
        case '\r':
          out += "\\r";
          break;
        default:
          out += c;
      }
    }
  }

  TextSink sink_;
  char separator_;
  unsigned char bound_ = 0;  // above every special byte but the backslash
  bool header_written_ = false;
  std::string field_;
};

}  // namespace

std::unique_ptr<ResultWriter> make_delimited_writer(std::FILE* stream, char separator) {
  return std::make_unique<DelimitedWriter>(stream, separator);
}

}  // namespace zembrova::output
