#pragma once
// A terminal model for tests of what the line editor draws: a screen of rows and columns whose
// cells hold a character and its SGR attributes, fed the bytes a program wrote. It does what an
// xterm-like terminal does with them: rows wrap with the deferred wrap at the last column, a wide
// character takes two cells (and goes to the next row whole when one is left), a combining
// character joins the cell before it, a line feed on the last row scrolls the screen (the rows
// scrolled off are kept), and the escape sequences CSI A B C D G H J K m move, erase and colour.
// Other escape sequences are dropped.
//
//   Terminal terminal(24, 80);
//   terminal.feed("\x1b[1;34mMATCH\x1b[0m (n)");
//   terminal.style(0, 0).foreground == "34"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace zembrova::testing {

// The SGR attributes of a cell.
struct CellStyle {
  std::string foreground;  // "" default, else the SGR parameters: "31", "94", "38;5;208"
  // As the foreground: "41", "48;5;52".
  std::string background;
  bool bold = false;
  bool dim = false;
  bool italic = false;
  bool underline = false;
  bool reverse = false;

  // Whether the cell has neither colours nor attributes.
  bool plain() const { return *this == CellStyle{}; }
  // Whether the cell has a colour (foreground, background or reverse video).
  bool coloured() const { return !foreground.empty() || !background.empty() || reverse; }
  // A short form for messages: "fg=34 bold".
  std::string describe() const;

  friend bool operator==(const CellStyle&, const CellStyle&) = default;
};

struct Cell {
  std::string text =
      " ";  // a character and the combining characters after it; "" behind a wide one
  CellStyle style;
};

class Terminal {
 public:
  Terminal(int rows, int columns);

  void feed(std::string_view bytes);
  // Gives the screen `columns`, as a terminal that does not reflow its rows: each row is cut or
  // filled with blanks, the cursor kept in it.
  void set_columns(int columns);

  // The row's characters, without trailing blanks.
  std::string row_text(int row) const;
  // The screen's rows, each as row_text, without the blank rows at the bottom.
  std::vector<std::string> screen() const;
  // The rows scrolled off the top and then the screen's, as screen() gives them.
  std::vector<std::string> all_rows() const;
  const Cell& cell(int row, int column) const { return cells_[row][column]; }
  const CellStyle& style(int row, int column) const { return cells_[row][column].style; }
  // The column of the cell that shows the byte at `offset` of row_text(row).
  int column_of(int row, std::size_t offset) const;

  int cursor_row() const { return row_; }
  // The cursor's column; at the deferred wrap, the last column.
  int cursor_column() const { return std::min(column_, columns_ - 1); }
  int rows() const { return rows_; }
  int columns() const { return columns_; }

 private:
  std::size_t escape(std::string_view bytes, std::size_t at);
  void control_sequence(std::string_view parameters, char final);
  void select_graphic_rendition(std::string_view parameters);
  void put(std::string_view character, int width);
  void line_feed();
  void erase(int row, int from, int to);  // the cells [from, to) of the row

  int rows_;
  int columns_;
  std::vector<std::vector<Cell>> cells_;
  std::vector<std::string> scrolled_;
  int row_ = 0;
  int column_ = 0;  // columns_: the deferred wrap, the next character goes to the next row
  CellStyle style_;
};

}  // namespace zembrova::testing
