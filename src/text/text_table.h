#pragma once
// The one text table layout of every printed result:
//
//   +----+-------+
//   | id | name  |
//   +====+=======+
//   | 1  | Tom   |
//   +----+-------+
//
// Cells may span several lines; widths are display widths. Rows may have any number of cells.
// The laid-out table is produced line by line through one reused buffer: a table whose lines are
// megabytes wide is written without ever holding more than about one row's text.
//
// A table made with Controls::kVisible shows the control characters of its texts (title and
// cells) in their visible forms (text/control_chars.h), and lays out the texts as shown. A
// carriage return before a line feed stays a part of the line end, which is not printed.

#include <cstdio>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "text/control_chars.h"
#include "text/display_width.h"  // display_width, which the table's callers measure with too

namespace zembrova::text {

class TextTable {
 public:
  explicit TextTable(Controls controls = Controls::kAsTheyAre);
  ~TextTable();
  TextTable(TextTable&&) noexcept;
  TextTable& operator=(TextTable&&) noexcept;

  // Sets the title row, shown above a "=" separator.
  void set_title(std::vector<std::string> cells);
  // Appends a data row.
  void add_row(std::vector<std::string> cells);

  // Writing rows cell by cell, without a string per cell: begin_row starts an empty data row;
  // then, for each cell, its text is appended to cell_text() (append only: the buffer holds the
  // earlier cells too) and end_cell closes it.
  void begin_row();
  std::string& cell_text() { return text_; }
  void end_cell() { cell_ends_.push_back(text_.size()); }
  // Makes room for rows more data rows of cells more cells in all.
  void reserve(std::size_t rows, std::size_t cells);
  // Empties the table, keeping its buffers (and how it shows control characters): a table
  // filled batch after batch grows them once.
  void clear();

  // Appends the laid-out table to out. render and print reuse the table's working storage: one
  // table is not laid out from two threads at once.
  void render(std::string& out) const;
  // Writes the laid-out table to the stream, in pieces of about 64 KiB (a piece holds whole
  // lines, so one line wider than that is a piece of its own), and flushes it. Returns an empty
  // code, or the error of the first write that failed; nothing more is written after it.
  std::error_code print(std::FILE* stream) const;

 private:
  // Lays the table out line by line into the sink (see text_table.cc); stops early when the
  // sink no longer accepts lines.
  template <typename Sink>
  void lay_out(Sink& sink) const;

  // What laying out works with (the widths, the shapes, the separator lines, the output buffer),
  // kept from one render to the next, so that a table refilled batch after batch allocates it
  // once (text_table.cc).
  struct Scratch;
  Scratch& scratch() const;

  Controls controls_;
  bool has_title_ = false;
  std::vector<std::string> title_;
  // The data cells' texts back to back: cell i ends at cell_ends_[i] and starts where the one
  // before it ends; row r holds the cells from row_starts_[r] up to the next row's start.
  std::string text_;
  std::vector<std::size_t> cell_ends_;
  std::vector<std::size_t> row_starts_;
  mutable std::unique_ptr<Scratch> scratch_;  // made by the first render
};

}  // namespace zembrova::text
