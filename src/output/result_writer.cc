#include "output/result_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <string>
#include <unordered_set>
#include <vector>

#include "output/value_json.h"
#include "output/visible_batch.h"
#include "text/control_chars.h"
#include "text/output.h"
#include "text/text_table.h"

namespace zembrova::output {
namespace {

// Writes the batch's text with one write and flushes, so that a batch is visible as soon as
// it is written. Returns the error of a write that failed.
std::error_code flush_text(std::FILE* stream, const std::string& text) {
  if (std::error_code failed = text::write_to(stream, text)) return failed;
  return text::flush(stream);
}

class TableWriter final : public ResultWriter {
 public:
  explicit TableWriter(text::Controls controls) : table_(controls) {}
  std::error_code write_batch(const Batch& batch) override { return batch.print_table(table_); }

 private:
  text::TextTable table_;  // refilled by every batch of the statement
};

// csv and tsv: the same lines, apart from the separator and how a field keeps it out.
class DelimitedWriter final : public ResultWriter {
 public:
  DelimitedWriter(std::FILE* stream, char separator) : stream_(stream), separator_(separator) {
    for (const char c : separator == ',' ? std::string_view(",\"\r\n") : "\\\t\n\r") {
      special_[static_cast<unsigned char>(c)] = true;
    }
  }

  std::error_code write_batch(const Batch& batch) override {
    out_.clear();
    if (!header_written_ && batch.column_count() > 0) {
      header_written_ = true;
      for (std::size_t c = 0; c < batch.column_count(); ++c) {
        if (c > 0) out_ += separator_;
        const std::size_t start = out_.size();
        out_ += batch.column_name(c);
        escape_field(start);
      }
      out_ += '\n';
    }
    for (std::size_t r = 0; r < batch.row_count(); ++r) {
      // A row with fewer cells than columns gets empty fields, as its table row shows blanks.
      const std::size_t count = batch.cell_count(r);
      const std::size_t fields = std::max(count, batch.column_count());
      for (std::size_t c = 0; c < fields; ++c) {
        if (c > 0) out_ += separator_;
        const std::size_t start = out_.size();
        if (c < count) batch.append_text(r, c, out_);
        escape_field(start);
      }
      out_ += '\n';
    }
    return flush_text(stream_, out_);
  }

 private:
  // Rewrites the field that starts at out_[start] (the rest of out_) in its escaped form. Cells
  // are written straight into out_: most need no escape, and then nothing is copied.
  void escape_field(std::size_t start) {
    // One look-up per byte: std::string::find_first_of would search the set for every byte.
    std::size_t at = start;
    while (at < out_.size() && !special_[static_cast<unsigned char>(out_[at])]) ++at;
    if (at == out_.size()) return;
    field_.assign(out_, start);
    out_.resize(start);
    if (separator_ == ',') {
      out_ += '"';
      for (const char c : field_) {
        if (c == '"') out_ += '"';
        out_ += c;
      }
      out_ += '"';
      return;
    }
    for (const char c : field_) {
      switch (c) {
        case '\\':
          out_ += "\\\\";
          break;
        case '\t':
          out_ += "\\t";
          break;
        case '\n':
          out_ += "\\n";
          break;
        case '\r':
          out_ += "\\r";
          break;
        default:
          out_ += c;
      }
    }
  }

  std::FILE* stream_;
  char separator_;
  std::array<bool, 256> special_{};  // the bytes that make a field need escaping
  bool header_written_ = false;
  std::string out_;
  std::string field_;
};

class JsonLinesWriter final : public ResultWriter {
 public:
  JsonLinesWriter(std::FILE* stream, text::Controls controls)
      : stream_(stream), controls_(controls) {}

  std::error_code write_batch(const Batch& batch) override {
    out_.clear();
    for (std::size_t r = 0; r < batch.row_count(); ++r) {
      const std::size_t cells = batch.cell_count(r);
      if (cells > keys_.size()) name_keys(batch, cells);
      out_ += '{';
      for (std::size_t c = 0; c < cells; ++c) {
        if (c > 0) out_ += ',';
        out_ += keys_[c];
        batch.append_json(r, c, out_);
      }
      out_ += "}\n";
    }
    // The next batch may come with other names; cells beyond them would be keyed anew.
    keys_.clear();
    if (controls_ == text::Controls::kVisible) text::make_json_visible(out_, 0);
    return flush_text(stream_, out_);
  }

 private:
  // The keys of the first `cells` cells, each as a JSON string followed by ':'.
  void name_keys(const Batch& batch, std::size_t cells) {
    std::vector<std::string> names;
    for (std::size_t c = 0; c < std::max(cells, batch.column_count()); ++c) {
      names.emplace_back(c < batch.column_count() ? std::string(batch.column_name(c))
                                                  : std::to_string(c + 1));
    }
    std::unordered_set<std::string> taken(names.begin(), names.end());
    std::unordered_set<std::string> given;
    keys_.clear();
    for (std::string& name : names) {
      if (!given.insert(name).second) {
        std::string unique;
        for (int suffix = 2;; ++suffix) {
          unique = name + "_" + std::to_string(suffix);
          if (!taken.count(unique) && !given.count(unique)) break;
        }
        given.insert(unique);
        name = std::move(unique);
      }
      std::string key;
      append_json_string(key, name);
      key += ':';
      keys_.push_back(std::move(key));
    }
  }

  std::FILE* stream_;
  text::Controls controls_;
  std::vector<std::string> keys_;
  std::string out_;
};

class VerticalWriter final : public ResultWriter {
 public:
  explicit VerticalWriter(std::FILE* stream) : stream_(stream) {}

  std::error_code write_batch(const Batch& batch) override {
    name_prefixes(batch);
    // The records' lines first, to rule every heading of the batch to its widest line.
    lines_.clear();
    record_ends_.clear();
    widest_ = 0;
    for (std::size_t r = 0; r < batch.row_count(); ++r) {
      record_lines(batch, r);
      record_ends_.push_back(lines_.size());
    }
    out_.clear();
    // Each heading is "-[ RECORD n ]" and the part of this rule beyond it.
    rule_.assign(widest_, '-');
    rule_ += '\n';
    std::size_t record_start = 0;
    for (const std::size_t record_end : record_ends_) {
      char heading[40] = "-[ RECORD ";
      char* end = std::to_chars(heading + 10, heading + 30, ++record_number_).ptr;
      *end++ = ' ';
      *end++ = ']';
      const auto heading_width = static_cast<std::size_t>(end - heading);
      out_.append(heading, heading_width);
      out_.append(rule_, std::min(heading_width, widest_));
      out_.append(lines_, record_start, record_end - record_start);
      record_start = record_end;
    }
    return flush_text(stream_, out_);
  }

 private:
  // "name  | " per column, names padded to the widest, and the same width of blanks for the
  // further lines of a value (also the prefix of cells beyond the named columns).
  void name_prefixes(const Batch& batch) {
    prefix_width_ = 0;
    for (std::size_t c = 0; c < batch.column_count(); ++c) {
      prefix_width_ = std::max(prefix_width_, text::display_width(batch.column_name(c)));
    }
    prefixes_.resize(batch.column_count());
    for (std::size_t c = 0; c < batch.column_count(); ++c) {
      const std::string_view name = batch.column_name(c);
      prefixes_[c].assign(name);
      prefixes_[c].append(prefix_width_ - text::display_width(name), ' ');
      prefixes_[c] += " | ";
    }
    continuation_.assign(prefix_width_, ' ');
    continuation_ += " | ";
    prefix_width_ += 2;  // the prefixes' width without their final blank
  }

  // Appends the row's lines to lines_, widening widest_ to the widest of them.
  void record_lines(const Batch& batch, std::size_t row) {
    const std::size_t cells = batch.cell_count(row);
    for (std::size_t c = 0; c < cells; ++c) {
      // The common one-line value is written in place; the others are laid out line by line.
      lines_ += c < prefixes_.size() ? prefixes_[c] : continuation_;
      const std::size_t start = lines_.size();
      batch.append_text(row, c, lines_);
      const std::string_view value(lines_.data() + start, lines_.size() - start);
      if (value.find('\n') == std::string_view::npos) {
        // A text is at least as long in bytes as it is wide: only a long value is measured.
        std::size_t width = prefix_width_;
        if (!value.empty() && width + 1 + value.size() > widest_) {
          width += 1 + text::display_width(value);
        }
        widest_ = std::max(widest_, width);
        if (value.empty()) lines_.pop_back();  // no blank after the "|"
        lines_ += '\n';
        continue;
      }
      cell_.assign(value);
      lines_.resize(start);
      value_lines(cell_);
    }
  }

  // Appends a multi-line value after its prefix (written already), each further line after the
  // continuation, widening widest_ to the widest line. Lines end at a line feed, which takes a
  // carriage return before it along; a final line feed starts no further line (as in the table).
  void value_lines(std::string_view rest) {
    bool first = true;
    do {
      std::string_view line = rest.substr(0, rest.find('\n'));
      rest.remove_prefix(std::min(rest.size(), line.size() + 1));
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (!first) lines_ += continuation_;
      first = false;
      std::size_t width = prefix_width_;
      if (line.empty()) {
        lines_.pop_back();  // no blank after the "|"
      } else {
        lines_ += line;
        width += 1 + text::display_width(line);
      }
      lines_ += '\n';
      widest_ = std::max(widest_, width);
    } while (!rest.empty());
  }

  std::FILE* stream_;
  std::uint64_t record_number_ = 0;
  std::vector<std::string> prefixes_;
  std::string continuation_;
  std::size_t prefix_width_ = 0;  // display width of every prefix
  std::size_t widest_ = 0;        // display width of the widest line of the batch
  std::string out_;
  std::string lines_;
  std::string rule_;
  std::vector<std::size_t> record_ends_;
  std::string cell_;
};

// A text writer (csv, tsv, vertical) fed every batch with its control characters visible, those
// of the names and of the cells as `names` and `cells` say.
class VisibleTextWriter final : public ResultWriter {
 public:
  VisibleTextWriter(std::unique_ptr<ResultWriter> writer, text::Rewrite names, text::Rewrite cells)
      : writer_(std::move(writer)), names_(names), cells_(cells) {}
  std::error_code write_batch(const Batch& batch) override {
    return writer_->write_batch(VisibleBatch(batch, names_, cells_));
  }

 private:
  std::unique_ptr<ResultWriter> writer_;
  text::Rewrite names_;
  text::Rewrite cells_;
};

std::unique_ptr<ResultWriter> text_writer(Format format, std::FILE* stream) {
  switch (format) {
    case Format::kCsv:
      return std::make_unique<DelimitedWriter>(stream, ',');
    case Format::kTsv:
      return std::make_unique<DelimitedWriter>(stream, '\t');
    default:
      return std::make_unique<VerticalWriter>(stream);
  }
}

// text_writer for a terminal. tsv shows tab and carriage return as "\t" and "\r" already; a
// vertical value, like a table cell, takes a carriage return before a line feed as a part of the
// line end, while a name is written as it is on its one line.
std::unique_ptr<ResultWriter> visible_text_writer(Format format, std::FILE* stream) {
  using text::Rewrite;
  Rewrite names = Rewrite::kAll;
  Rewrite cells = Rewrite::kAll;
  if (format == Format::kTsv) {
    names = cells = Rewrite::kAllButTabAndReturn;
  } else if (format == Format::kVertical) {
    cells = Rewrite::kAllButLineEnds;
  }
  return std::make_unique<VisibleTextWriter>(text_writer(format, stream), names, cells);
}

}  // namespace

std::unique_ptr<ResultWriter> make_result_writer(Format format, std::FILE* stream,
                                                 text::Controls controls) {
  switch (format) {
    case Format::kTable:
      return std::make_unique<TableWriter>(controls);
    case Format::kJsonl:
      return std::make_unique<JsonLinesWriter>(stream, controls);
    case Format::kCsv:
    case Format::kTsv:
    case Format::kVertical:
      return controls == text::Controls::kVisible ? visible_text_writer(format, stream)
                                                  : text_writer(format, stream);
  }
  return std::make_unique<TableWriter>(controls);
}

}  // namespace zembrova::output
