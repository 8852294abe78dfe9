#include "text/text_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include "text/display_width.h"
#include "text/output.h"

namespace zembrova::text {
namespace {

// Size and line count of one cell, measured once per render.
struct CellShape {
  std::size_t width = 0;  // display width of the widest line
  std::size_t lines = 0;  // 0 for an empty text
};

// Takes the next line off the front of rest: lines end at a line feed, which takes a carriage
// return just before it along; a final line feed starts no further line. False when none is left.
bool next_line(std::string_view& rest, std::string_view& line) {
  if (rest.empty()) return false;
  const std::size_t feed = rest.find('\n');
  if (feed == std::string_view::npos) {
    line = rest;
    rest = {};
    return true;
  }
  line = rest.substr(0, feed);
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  rest.remove_prefix(feed + 1);
  return true;
}

CellShape measure(std::string_view text) {
  if (is_printable_ascii(text)) return {text.size(), text.empty() ? 0u : 1u};
  if (std::memchr(text.data(), '\n', text.size()) == nullptr) {
    return {display_width(text), text.empty() ? 0u : 1u};
  }
  CellShape shape;
  std::string_view line;
  while (next_line(text, line)) {
    shape.width = std::max(shape.width, display_width(line));
    ++shape.lines;
  }
  return shape;
}

// Everything a render needs to know about the sizes of the table. A row of printable ASCII, the
// common case, is one line and each cell as wide as its length; only the other rows' cells are
// measured, and only their shapes are kept between the passes.
struct Layout {
  std::vector<std::size_t> widths;       // per column
  std::vector<CellShape> title_shapes;   // per title cell
  std::vector<std::size_t> shaped_rows;  // the data rows not all printable ASCII, in order
  std::vector<CellShape> shapes;         // their cells' shapes, row by row
  // In a table that shows control characters, the data rows holding some, in order, and their
  // cells' visible texts, row by row: these rows are laid out and written from those texts.
  std::vector<std::size_t> shown_rows;
  std::vector<std::string> shown_cells;

  void clear() {
    widths.clear();
    title_shapes.clear();
    shaped_rows.clear();
    shapes.clear();
    shown_rows.clear();
    shown_cells.clear();
  }
};

// Makes line the separator line: "+", each column's width plus two of fill, "+" between columns,
// "+".
void make_separator(std::string& line, const std::vector<std::size_t>& widths, char fill) {
  line.assign(1, '+');
  for (const std::size_t width : widths) {
    line.append(width + 2, fill);
    line.push_back('+');
  }
  if (widths.empty()) line.push_back('+');
  line.push_back('\n');
}

// Writes into room reserved beforehand, so that no write checks the capacity.
class Cursor {
 public:
  explicit Cursor(char* at) : at_(at) {}
  char* at() const { return at_; }
  void put(char c) { *at_++ = c; }
  void put(std::string_view text) {
    std::memcpy(at_, text.data(), text.size());
    at_ += text.size();
  }
  void spaces(std::size_t count) {
    std::memset(at_, ' ', count);
    at_ += count;
  }

 private:
  char* at_;
};

// Size of the pieces in which a table is handed on: large enough that a write call carries
// hundreds of lines, small enough to stay in the cache.
constexpr std::size_t kPieceBytes = 64 * 1024;

// Collects lines in one buffer, reused for the whole table, and hands its content to write
// (std::error_code(std::string_view piece)) whenever the next line does not fit. The buffer
// grows only for a line longer than a piece, so the memory needed is the larger of a piece and
// the longest line. Gives room for a line of at most a given length (room), takes the line
// written there (take), and after a failed write accepts no more (ok).
// The buffer itself is kept by the table from one render to the next.
struct PieceBuffer {
  std::unique_ptr<char[]> bytes;
  std::size_t capacity = 0;
};

template <typename Write>
class PieceSink {
 public:
  PieceSink(Write write, PieceBuffer& buffer) : write_(std::move(write)), buffer_(buffer) {}
  Cursor room(std::size_t bound) {
    if (used_ + bound > buffer_.capacity) {
      write_collected();
      if (bound > buffer_.capacity) {
        buffer_.capacity = std::max(bound, kPieceBytes);
        buffer_.bytes = std::make_unique_for_overwrite<char[]>(buffer_.capacity);
      }
    }
    return Cursor(buffer_.bytes.get() + used_);
  }
  void take(const Cursor& end) { used_ = static_cast<std::size_t>(end.at() - buffer_.bytes.get()); }
  bool ok() const { return !failed_; }
  // Hands on the rest; the error of the first write that failed, if any.
  std::error_code finish() {
    write_collected();
    return failed_;
  }

 private:
  void write_collected() {
    if (used_ > 0 && !failed_) failed_ = write_(std::string_view(buffer_.bytes.get(), used_));
    used_ = 0;
  }

  Write write_;
  PieceBuffer& buffer_;
  std::size_t used_ = 0;
  std::error_code failed_;
};

template <typename Sink>
void put_line(Sink& sink, std::string_view line) {
  Cursor cursor = sink.room(line.size());
  cursor.put(line);
  sink.take(cursor);
}

// Writes one line of a row: " text" and padding for each column, between borders.
template <typename CellLine>
void write_row_line(Cursor& out, const std::vector<std::size_t>& widths, CellLine cell_line) {
  out.put('|');
  for (std::size_t c = 0; c < widths.size(); ++c) {
    out.put(' ');
    const std::size_t used = cell_line(c, out);
    out.spaces(widths[c] - used + 1);
    out.put('|');
  }
  if (widths.empty()) out.put('|');
  out.put('\n');
}

// The text of a one-line cell without its line end: a final line feed, and a carriage return
// before it, belong to no line.
std::string_view only_line(std::string_view cell) {
  if (!cell.empty() && cell.back() == '\n') {
    cell.remove_suffix(1);
    if (!cell.empty() && cell.back() == '\r') cell.remove_suffix(1);
  }
  return cell;
}

// Writes the row's lines, each through its own room in the sink; shapes are the row's measured
// cells, or null when every cell is printable ASCII (one line as wide as its length), and
// line_length is the length of a separator line.
template <typename Sink>
void write_row(Sink& sink, const std::string_view* cells, std::size_t count,
               const CellShape* shapes, const std::vector<std::size_t>& widths,
               std::size_t line_length) {
  // A line is as long as a separator apart from the bytes by which its texts exceed their
  // display widths, which the lengths of the row's texts bound.
  std::size_t height = 1;
  std::size_t bound = line_length;
  for (std::size_t c = 0; c < count; ++c) {
    if (shapes != nullptr) height = std::max(height, shapes[c].lines);
    bound += cells[c].size();
  }

  if (height == 1) {
    Cursor out = sink.room(bound);
    write_row_line(out, widths, [&](std::size_t c, Cursor& line_out) -> std::size_t {
      if (c >= count) return 0;
      line_out.put(only_line(cells[c]));
      return shapes != nullptr ? shapes[c].width : cells[c].size();
    });
    sink.take(out);
    return;
  }

  // A multi-line row: each column keeps the part of its cell not yet written.
  std::vector<std::string_view> rests(widths.size());
  std::copy(cells, cells + count, rests.begin());
  for (std::size_t i = 0; i < height; ++i) {
    Cursor out = sink.room(bound);
    write_row_line(out, widths, [&](std::size_t c, Cursor& line_out) -> std::size_t {
      std::string_view line;
      if (!next_line(rests[c], line)) return 0;
      line_out.put(line);
      return display_width(line);
    });
    sink.take(out);
  }
}

}  // namespace

void TextTable::set_title(std::vector<std::string> cells) {
  title_ = std::move(cells);
  if (controls_ == Controls::kVisible) {
    for (std::string& cell : title_) make_visible(cell, 0, Rewrite::kAllButLineEnds);
  }
  has_title_ = true;
}

void TextTable::add_row(std::vector<std::string> cells) {
  begin_row();
  for (const std::string& cell : cells) {
    text_ += cell;
    end_cell();
  }
}

struct TextTable::Scratch {
  Layout layout;
  std::string line;        // the separator line
  std::string title_line;  // the line under the title
  std::vector<std::string_view> cells;
  PieceBuffer piece;
};

TextTable::TextTable(Controls controls) : controls_(controls) {}
TextTable::~TextTable() = default;
TextTable::TextTable(TextTable&&) noexcept = default;
TextTable& TextTable::operator=(TextTable&&) noexcept = default;

TextTable::Scratch& TextTable::scratch() const {
  if (scratch_ == nullptr) scratch_ = std::make_unique<Scratch>();
  return *scratch_;
}

void TextTable::clear() {
  has_title_ = false;
  title_.clear();
  text_.clear();
  cell_ends_.clear();
  row_starts_.clear();
}

void TextTable::begin_row() { row_starts_.push_back(cell_ends_.size()); }

void TextTable::reserve(std::size_t rows, std::size_t cells) {
  row_starts_.reserve(row_starts_.size() + rows);
  cell_ends_.reserve(cell_ends_.size() + cells);
}

template <typename Sink>
void TextTable::lay_out(Sink& sink) const {
  // Cells are cut from the text when they are needed: a view kept for every cell of a batch would
  // take more memory than its texts. Data row d holds the cells from first to last, whose texts
  // lie back to back from start.
  struct DataRow {
    std::size_t first, last, start;
  };
  const auto data_row = [this](std::size_t d) {
    const std::size_t first = row_starts_[d];
    const std::size_t last = d + 1 < row_starts_.size() ? row_starts_[d + 1] : cell_ends_.size();
    return DataRow{first, last, first == 0 ? 0 : cell_ends_[first - 1]};
  };
  // Calls visit(column, cell) for each cell of the data row.
  const auto each_cell = [this](const DataRow& row, auto&& visit) {
    std::size_t start = row.start;
    for (std::size_t k = row.first; k < row.last; ++k) {
      visit(k - row.first, std::string_view(text_.data() + start, cell_ends_[k] - start));
      start = cell_ends_[k];
    }
  };
  Scratch& scratch = this->scratch();
  Layout& layout = scratch.layout;
  layout.clear();
  const auto widen = [&layout](std::size_t column, std::size_t width) {
    if (column == layout.widths.size()) layout.widths.push_back(0);
    layout.widths[column] = std::max(layout.widths[column], width);
  };

  if (has_title_) {
    for (std::size_t i = 0; i < title_.size(); ++i) {
      layout.title_shapes.push_back(measure(title_[i]));
      widen(i, layout.title_shapes.back().width);
    }
  }
  for (std::size_t d = 0; d < row_starts_.size(); ++d) {
    const DataRow row = data_row(d);
    const std::size_t end = row.last > row.first ? cell_ends_[row.last - 1] : row.start;
    if (is_printable_ascii(std::string_view(text_.data() + row.start, end - row.start))) {
      each_cell(row,
                [&](std::size_t column, std::string_view cell) { widen(column, cell.size()); });
      continue;
    }
    layout.shaped_rows.push_back(d);
    // Only a row outside printable ASCII can hold a control character: the common plain rows
    // cost a table that shows them nothing.
    const bool shown =
        controls_ == Controls::kVisible &&
        has_control_chars(std::string_view(text_.data() + row.start, end - row.start));
    if (shown) layout.shown_rows.push_back(d);
    each_cell(row, [&](std::size_t column, std::string_view cell) {
      if (shown) {
        std::string& visible = layout.shown_cells.emplace_back();
        append_visible(visible, cell, Rewrite::kAllButLineEnds);
        cell = visible;
      }
      layout.shapes.push_back(measure(cell));
      widen(column, layout.shapes.back().width);
    });
  }

  std::string& line = scratch.line;
  make_separator(line, layout.widths, '-');
  put_line(sink, line);
  std::vector<std::string_view>& cells = scratch.cells;  // the row's, reused from row to row
  cells.clear();
  if (has_title_) {
    for (const std::string& cell : title_) cells.emplace_back(cell);
    write_row(sink, cells.data(), cells.size(), layout.title_shapes.data(), layout.widths,
              line.size());
    make_separator(scratch.title_line, layout.widths, '=');
    put_line(sink, scratch.title_line);
  }
  std::size_t next_shaped = 0;  // in layout.shaped_rows
  std::size_t next_shown = 0;   // in layout.shown_rows
  const std::string* shown_cells = layout.shown_cells.data();
  const CellShape* shapes = layout.shapes.data();
  for (std::size_t d = 0; d < row_starts_.size() && sink.ok(); ++d) {
    if (d > 0) put_line(sink, line);
    const DataRow row = data_row(d);
    cells.clear();
    if (next_shown < layout.shown_rows.size() && layout.shown_rows[next_shown] == d) {
      cells.assign(shown_cells, shown_cells + (row.last - row.first));
      shown_cells += row.last - row.first;
      ++next_shown;
    } else {
      each_cell(row, [&](std::size_t, std::string_view cell) { cells.push_back(cell); });
    }
    const CellShape* row_shapes = nullptr;
    if (next_shaped < layout.shaped_rows.size() && layout.shaped_rows[next_shaped] == d) {
      row_shapes = shapes;
      shapes += cells.size();
      ++next_shaped;
    }
    write_row(sink, cells.data(), cells.size(), row_shapes, layout.widths, line.size());
  }
  put_line(sink, line);
}

void TextTable::render(std::string& out) const {
  PieceSink sink(
      [&out](std::string_view piece) {
        out.append(piece);
        return std::error_code();
      },
      scratch().piece);
  lay_out(sink);
  (void)sink.finish();
}

std::error_code TextTable::print(std::FILE* stream) const {
  PieceSink sink([stream](std::string_view piece) { return write_to(stream, piece); },
                 scratch().piece);
  lay_out(sink);
  if (std::error_code failed = sink.finish()) return failed;
  return flush(stream);
}

}  // namespace zembrova::text
