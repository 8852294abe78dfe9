#include "output/result_writer.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "output/value_json.h"
#include "text/text_table.h"

namespace zembrova::output {
namespace {

// Writes the batch's text with one write and flushes, so that a batch is visible as soon as
// it is written.
void flush_text(std::FILE* stream, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stream);
  std::fflush(stream);
}

class TableWriter final : public ResultWriter {
 public:
  void write_batch(const Batch& batch) override { batch.print_table(); }
};

// csv and tsv: the same lines, apart from the separator and how a field keeps it out.
class DelimitedWriter final : public ResultWriter {
 public:
  DelimitedWriter(std::FILE* stream, char separator) : stream_(stream), separator_(separator) {}

  void write_batch(const Batch& batch) override {
    out_.clear();
    if (!header_written_ && batch.column_count() > 0) {
      header_written_ = true;
      for (std::size_t c = 0; c < batch.column_count(); ++c) {
        if (c > 0) out_ += separator_;
        field(batch.column_name(c));
      }
      out_ += '\n';
    }
    for (std::size_t r = 0; r < batch.row_count(); ++r) {
      // A row with fewer cells than columns gets empty fields, as its table row shows blanks.
      const std::size_t cells = std::max(batch.cell_count(r), batch.column_count());
      for (std::size_t c = 0; c < cells; ++c) {
        if (c > 0) out_ += separator_;
        cell_.clear();
        if (c < batch.cell_count(r)) batch.append_text(r, c, cell_);
        field(cell_);
      }
      out_ += '\n';
    }
    flush_text(stream_, out_);
  }

 private:
  void field(std::string_view text) {
    if (separator_ == ',') {
      csv_field(text);
    } else {
      tsv_field(text);
    }
  }
  void csv_field(std::string_view text) {
    if (text.find_first_of(",\"\r\n") == std::string_view::npos) {
      out_ += text;
      return;
    }
    out_ += '"';
    for (const char c : text) {
      if (c == '"') out_ += '"';
      out_ += c;
    }
    out_ += '"';
  }
  void tsv_field(std::string_view text) {
    for (const char c : text) {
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
  bool header_written_ = false;
  std::string out_;
  std::string cell_;
};

class JsonLinesWriter final : public ResultWriter {
 public:
  explicit JsonLinesWriter(std::FILE* stream) : stream_(stream) {}

  void write_batch(const Batch& batch) override {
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
    flush_text(stream_, out_);
    // The next batch may come with other names; cells beyond them would be keyed anew.
    keys_.clear();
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
  std::vector<std::string> keys_;
  std::string out_;
};

class VerticalWriter final : public ResultWriter {
 public:
  explicit VerticalWriter(std::FILE* stream) : stream_(stream) {}

  void write_batch(const Batch& batch) override {
    std::size_t name_width = 0;
    for (std::size_t c = 0; c < batch.column_count(); ++c) {
      name_width = std::max(name_width, text::display_width(batch.column_name(c)));
    }
    // The records' lines first, to rule every heading of the batch to its widest line.
    lines_.clear();
    record_ends_.clear();
    std::size_t widest = 0;
    for (std::size_t r = 0; r < batch.row_count(); ++r) {
      widest = std::max(widest, record_lines(batch, r, name_width));
      record_ends_.push_back(lines_.size());
    }
    out_.clear();
    std::size_t record_start = 0;
    for (const std::size_t record_end : record_ends_) {
      const std::size_t heading_start = out_.size();
      out_ += "-[ RECORD ";
      out_ += std::to_string(++record_number_);
      out_ += " ]";
      const std::size_t heading_width = out_.size() - heading_start;
      if (widest > heading_width) out_.append(widest - heading_width, '-');
      out_ += '\n';
      out_.append(lines_, record_start, record_end - record_start);
      record_start = record_end;
    }
    flush_text(stream_, out_);
  }

 private:
  // Appends the row's "name | value" lines to lines_; returns the display width of the widest.
  std::size_t record_lines(const Batch& batch, std::size_t row, std::size_t name_width) {
    std::size_t widest = 0;
    for (std::size_t c = 0; c < batch.cell_count(row); ++c) {
      const std::string_view name = c < batch.column_count() ? batch.column_name(c) : "";
      cell_.clear();
      batch.append_text(row, c, cell_);
      // Lines end at a line feed, which takes a carriage return before it along; a final line
      // feed starts no further line (as in the table).
      std::string_view rest = cell_;
      bool first = true;
      do {
        std::string_view line = rest.substr(0, rest.find('\n'));
        rest.remove_prefix(std::min(rest.size(), line.size() + 1));
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (first) lines_ += name;
        lines_.append(name_width - (first ? text::display_width(name) : 0), ' ');
        lines_ += " |";
        if (!line.empty()) {
          lines_ += ' ';
          lines_ += line;
        }
        lines_ += '\n';
        const std::size_t value_width = line.empty() ? 0 : 1 + text::display_width(line);
        widest = std::max(widest, name_width + 2 + value_width);
        first = false;
      } while (!rest.empty());
    }
    return widest;
  }

  std::FILE* stream_;
  std::uint64_t record_number_ = 0;
  std::string out_;
  std::string lines_;
  std::vector<std::size_t> record_ends_;
  std::string cell_;
};

}  // namespace

std::unique_ptr<ResultWriter> make_result_writer(Format format, std::FILE* stream) {
  switch (format) {
    case Format::kTable:
      return std::make_unique<TableWriter>();
    case Format::kCsv:
      return std::make_unique<DelimitedWriter>(stream, ',');
    case Format::kTsv:
      return std::make_unique<DelimitedWriter>(stream, '\t');
    case Format::kJsonl:
      return std::make_unique<JsonLinesWriter>(stream);
    case Format::kVertical:
      return std::make_unique<VerticalWriter>(stream);
  }
  return std::make_unique<TableWriter>();
}

}  // namespace zembrova::output
