// csv and tsv: the same lines, apart from the separator and how a field keeps it out.

#include <algorithm>
#include <array>
#include <string>
#include <string_view>

#include "output/format_writers.h"
#include "output/text_sink.h"

namespace zembrova::output {
namespace {

class DelimitedWriter final : public ResultWriter {
 public:
  DelimitedWriter(std::FILE* stream, char separator) : sink_(stream), separator_(separator) {
    for (const char c : separator == ',' ? std::string_view(",\"\r\n") : "\\\t\n\r") {
      special_[static_cast<unsigned char>(c)] = true;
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

  // Rewrites the field that starts at out[start] (the rest of out) in its escaped form if it
  // needs one. Cells are written straight into the text: most need no escape, and then nothing
  // is copied.
  void escape_field(std::string& out, std::size_t start) {
    // One look-up per byte: std::string::find_first_of would search the set for every byte.
    std::size_t at = start;
    while (at < out.size() && !special_[static_cast<unsigned char>(out[at])]) ++at;
    if (at < out.size()) rewrite_escaped(out, start);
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
  std::array<bool, 256> special_{};  // the bytes that make a field need escaping
  bool header_written_ = false;
  std::string field_;
};

}  // namespace

std::unique_ptr<ResultWriter> make_delimited_writer(std::FILE* stream, char separator) {
  return std::make_unique<DelimitedWriter>(stream, separator);
}

}  // namespace zembrova::output
