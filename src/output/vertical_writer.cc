// vertical: one record per row, a line per cell. Every record heading of a batch is ruled to the
// batch's widest line, so the batch is measured first; then its records are written one by one.

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

#include "output/format_writers.h"
#include "output/text_sink.h"
#include "text/text_table.h"

namespace zembrova::output {
namespace {

// Calls line(text) for each line of a value. Lines end at a line feed, which takes a carriage
// return just before it along; a final line feed starts no further line (as in the table).
template <typename Line>
void for_each_line(std::string_view rest, const Line& line) {
  do {
    const std::size_t end = rest.find('\n');
    std::string_view text = rest.substr(0, end);
    if (end == std::string_view::npos) {
      rest = {};
    } else {
      rest.remove_prefix(end + 1);
      if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
    }
    line(text);
  } while (!rest.empty());
}

// The records' lines a writer keeps from measuring a batch to writing it: 1,000 rows of a few
// columns fit, a batch with a very wide cell does not need more than about the cell.
constexpr std::size_t kKeptBytes = 1024 * 1024;

class VerticalWriter final : public ResultWriter {
 public:
  explicit VerticalWriter(std::FILE* stream) : sink_(stream) {}

  std::error_code write_batch(const Batch& batch) override {
    name_prefixes(batch);
    lay_out_and_measure(batch);
    // Each heading is "-[ RECORD n ]" and the part of this rule beyond it.
    rule_.assign(widest_, '-');
    rule_ += '\n';
    std::string& out = sink_.text();
    std::size_t kept_start = 0;
    for (std::size_t r = 0; r < batch.row_count(); ++r) {
      char heading[40] = "-[ RECORD ";
      char* end = std::to_chars(heading + 10, heading + 30, ++record_number_).ptr;
      *end++ = ' ';
      *end++ = ']';
      const auto heading_width = static_cast<std::size_t>(end - heading);
      out.append(heading, heading_width);
      out.append(rule_, std::min(heading_width, widest_));
      if (r < kept_ends_.size()) {
        out.append(kept_, kept_start, kept_ends_[r] - kept_start);
        kept_start = kept_ends_[r];
      } else {
        record_lines(batch, r, out);
      }
      if (!sink_.row_done()) break;
    }
    return sink_.finish();
  }

 private:
  // "name  | " per cell, names padded to the widest, and the same width of blanks for the
  // further lines of a value. Cells beyond the named columns are named by their position.
  void name_prefixes(const Batch& batch) {
    std::size_t cells = batch.column_count();
    for (std::size_t r = 0; r < batch.row_count(); ++r) {
      cells = std::max(cells, batch.cell_count(r));
    }
    std::vector<std::string> names(cells);
    prefix_width_ = 0;
    for (std::size_t c = 0; c < cells; ++c) {
      names[c] =
          c < batch.column_count() ? std::string(batch.column_name(c)) : std::to_string(c + 1);
      prefix_width_ = std::max(prefix_width_, text::display_width(names[c]));
    }
    prefixes_.resize(cells);
    for (std::size_t c = 0; c < cells; ++c) {
      prefixes_[c].assign(names[c]);
      prefixes_[c].append(prefix_width_ - text::display_width(names[c]), ' ');
      prefixes_[c] += " | ";
    }
    continuation_.assign(prefix_width_, ' ');
    continuation_ += " | ";
    prefix_width_ += 2;  // the prefixes' width without their final blank
  }

  // Sets widest_ to the display width of the batch's widest line. The records' lines are laid
  // out and kept while they fit in kKeptBytes, which spares a batch of common size reading its
  // cells twice; the records beyond are only measured, and laid out once the headings can be.
  void lay_out_and_measure(const Batch& batch) {
    kept_.clear();
    kept_ends_.clear();
    widest_value_ = 0;
    bool any_line = false;
    for (std::size_t r = 0; r < batch.row_count(); ++r) {
      const std::size_t cells = batch.cell_count(r);
      any_line = any_line || cells > 0;
      if (kept_.size() <= kKeptBytes) {
        record_lines(batch, r, kept_);
        kept_ends_.push_back(kept_.size());
        continue;
      }
      for (std::size_t c = 0; c < cells; ++c) {
        cell_.clear();
        batch.append_text(r, c, cell_);
        widen_to(cell_);
      }
    }
    widest_ = any_line ? prefix_width_ + widest_value_ : 0;
  }

  // Widens widest_value_ to the widest line of the value.
  void widen_to(std::string_view value) {
    // A text is at least as long in bytes as it is wide: only a long value is measured.
    if (1 + value.size() <= widest_value_) return;
    for_each_line(value, [this](std::string_view line) {
      if (!line.empty()) widest_value_ = std::max(widest_value_, 1 + text::display_width(line));
    });
  }

  // Appends the row's lines to out, widening widest_value_ to them.
  void record_lines(const Batch& batch, std::size_t row, std::string& out) {
    const std::size_t cells = batch.cell_count(row);
    for (std::size_t c = 0; c < cells; ++c) {
      // The common one-line value is written in place; the others are laid out line by line.
      out += prefixes_[c];
      const std::size_t start = out.size();
      batch.append_text(row, c, out);
      const std::string_view value(out.data() + start, out.size() - start);
      widen_to(value);
      if (value.find('\n') == std::string_view::npos) {
        if (value.empty()) out.pop_back();  // no blank after the "|"
        out += '\n';
        continue;
      }
      cell_.assign(value);
      out.resize(start);
      value_lines(cell_, out);
    }
  }

  // Appends a multi-line value after its prefix (in out already), each further line after the
  // continuation.
  void value_lines(std::string_view value, std::string& out) const {
    bool first = true;
    for_each_line(value, [&](std::string_view line) {
      if (!first) out += continuation_;
      first = false;
      if (line.empty()) {
        out.pop_back();  // no blank after the "|"
      } else {
        out += line;
      }
      out += '\n';
    });
  }

  TextSink sink_;
  std::uint64_t record_number_ = 0;
  std::vector<std::string> prefixes_;
  std::string continuation_;
  std::size_t prefix_width_ = 0;  // display width of every prefix
  std::size_t widest_value_ = 0;  // of the widest " value" part of the batch's lines
  std::size_t widest_ = 0;        // display width of the widest line of the batch
  std::string rule_;
  std::string kept_;                    // the lines of the batch's first records
  std::vector<std::size_t> kept_ends_;  // where each record kept ends in kept_
  std::string cell_;
};

}  // namespace

std::unique_ptr<ResultWriter> make_vertical_writer(std::FILE* stream) {
  return std::make_unique<VerticalWriter>(stream);
}

}  // namespace zembrova::output
