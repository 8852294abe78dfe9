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

#include <cstdio>
#include <string>
#include <vector>

namespace zembrova::text {

class TextTable {
 public:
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

  // Appends the laid-out table to out.
  void render(std::string& out) const;
  // Writes the laid-out table to the stream with one write and flushes it; errors are ignored.
  void print(std::FILE* stream) const;

 private:
  // Lays the table out into the buffer that reserve(bound) returns, bound being at least the
  // size of the layout; returns the bytes written.
  template <typename Reserve>
  std::size_t lay_out(Reserve reserve) const;

  bool has_title_ = false;
  std::vector<std::string> title_;
  // The data cells' texts back to back: cell i ends at cell_ends_[i] and starts where the one
  // before it ends; row r holds the cells from row_starts_[r] up to the next row's start.
  std::string text_;
  std::vector<std::size_t> cell_ends_;
  std::vector<std::size_t> row_starts_;
};

// Display width of one line of text: East Asian wide and fullwidth characters count 2;
// combining, zero-width and control characters and ANSI colour sequences count 0.
std::size_t display_width(std::string_view line);

}  // namespace zembrova::text
