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
  // Appends the laid-out table to out.
  void render(std::string& out) const;
  // Writes the laid-out table to the stream with one write and flushes it; errors are ignored.
  void print(std::FILE* stream) const;

 private:
  bool has_title_ = false;
  std::vector<std::string> title_;
  std::vector<std::vector<std::string>> rows_;
};

// Display width of one line of text: East Asian wide and fullwidth characters count 2;
// combining, zero-width and control characters and ANSI colour sequences count 0.
std::size_t display_width(std::string_view line);

}  // namespace zembrova::text
