/*
 * Models a fixed-size terminal as a grid of styled cells that is changed by the bytes fed to it.
 * `feed` splits the input into control bytes, escape sequences and characters; `put` writes
 * characters in the current `style_`, and `control_sequence` moves the cursor, erases or changes
 * that style. `column_` may equal `columns_`, meaning a wrap is pending, so cursor moves start
 * from `cursor_column()`, which never exceeds the last column. A sequence cut off at the end of
 * one `feed` call is dropped, not resumed by the next, so pass sequences whole.
 */
#include "support/terminal.h"

#include <algorithm>
#include <charconv>

#include "text/display_width.h"

namespace zembrova::testing {
namespace {

// The numbers of a parameter string "1;34" (an empty one counts as 0).
std::vector<int> numbers(std::string_view parameters) {
  std::vector<int> values;
  std::size_t start = 0;
  // `<=` lets the empty piece at the end count too: "" gives {0} and "1;" gives {1, 0}, so the
  // result is never empty.
  while (start <= parameters.size()) {
    const std::size_t end = std::min(parameters.find(';', start), parameters.size());
    int value = 0;
    // Without digits `from_chars` leaves `value` untouched, hence the 0 it starts with.
    std::from_chars(parameters.data() + start, parameters.data() + end, value);
    values.push_back(value);
    start = end + 1;
  }
  return values;
}

// The parameter `index` (1-based for counts and positions), `fallback` when absent or 0.
int parameter(const std::vector<int>& values, std::size_t index, int fallback) {
  return index < values.size() && values[index] != 0 ? values[index] : fallback;
}

}  // namespace

std::string CellStyle::describe() const {
  std::string text;
  const auto add = [&text](std::string_view word) {
    if (!text.empty()) text += ' ';
    text += word;
  };
  if (!foreground.empty()) add("fg=" + foreground);
  if (!background.empty()) add("bg=" + background);
  if (bold) add("bold");
  if (dim) add("dim");
  if (italic) add("italic");
  if (underline) add("underline");
  if (reverse) add("reverse");
  return text.empty() ? "plain" : text;
}

Terminal::Terminal(int rows, int columns)
    : rows_(rows), columns_(columns), cells_(rows, std::vector<Cell>(columns)) {}

void Terminal::feed(std::string_view bytes) {
  for (std::size_t at = 0; at < bytes.size();) {
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte == 0x1b) {
      at = escape(bytes, at);
      continue;
    }
    if (byte < 0x20 || byte == 0x7f) {
      if (byte == '\r') column_ = 0;
      if (byte == '\n') line_feed();
      // Steps back from the last column when a wrap is pending: with 80 columns, `column_` goes
      // from 80 to 78.
      if (byte == '\b') column_ = std::max(0, cursor_column() - 1);
      // Goes to the next multiple of 8, from 3 to 8 and from 8 to 16, but not past the last
      // column.
      if (byte == '\t') column_ = std::min(columns_ - 1, (cursor_column() / 8 + 1) * 8);
      ++at;
      continue;
    }
    const text::CodePoint point = text::code_point_at(bytes, at);
    put(bytes.substr(at, point.length), point.width);
    at += point.length;
  }
}

void Terminal::set_columns(int columns) {
  for (std::vector<Cell>& row : cells_) row.resize(columns);
  columns_ = columns;
  // When narrowing, this drops a pending wrap; when widening from 80 to 100, a pending 80 becomes
  // an ordinary column.
  column_ = std::min(column_, columns_ - 1);
}

void Terminal::put(std::string_view character, int width) {
  if (width == 0) {
    // A combining character joins the character before the cursor.
    int column = column_ - 1;
    while (column > 0 && cells_[row_][column].text.empty()) --column;
    if (column >= 0) cells_[row_][column].text += character;
    return;
  }
  // With 80 columns, a narrow character at column 79 still fits and leaves `column_` at 80; the
  // next one wraps first. A wide one at 79 wraps at once.
  if (column_ + width > columns_) {
    // The deferred wrap, or a wide character that does not fit in the last column (which keeps
    // what it showed).
    column_ = 0;
    line_feed();
  }
  cells_[row_][column_] = {std::string(character), style_};
  // The second half has empty text, so that `row_text` yields the character once, but it carries
  // the style too.
  if (width == 2) cells_[row_][column_ + 1] = {"", style_};
  column_ += width;
}

void Terminal::line_feed() {
  // Cancels a pending wrap but otherwise keeps the column; a caller that wants the row's start
  // sets `column_` to 0 first, as `put` does.
  column_ = cursor_column();
  if (row_ + 1 < rows_) {
    ++row_;
    return;
  }
  // Only the text of the top row is kept, and it must be taken before the row is erased.
  scrolled_.push_back(row_text(0));
  cells_.erase(cells_.begin());
  cells_.emplace_back(columns_);
}

void Terminal::erase(int row, int from, int to) {
  for (int column = std::max(from, 0); column < std::min(to, columns_); ++column) {
    // Erased cells get the default style, not the current `style_`.
    cells_[row][column] = Cell{};
  }
}

std::size_t Terminal::escape(std::string_view bytes, std::size_t at) {
  if (at + 1 >= bytes.size()) return bytes.size();
  if (bytes[at + 1] == ']') {  // an operating system command, to BEL or ST
    const std::size_t end = bytes.find_first_of("\a\x1b", at + 2);
    if (end == std::string_view::npos) return bytes.size();
    // BEL is one byte; otherwise ESC was found, and it is skipped with the byte after it.
    return end + (bytes[end] == '\a' ? 1 : 2);
  }
  if (bytes[at + 1] != '[') return at + 2;
  std::size_t end = at + 2;
  while (end < bytes.size() && (bytes[end] < 0x40 || bytes[end] > 0x7e)) ++end;
  if (end == bytes.size()) return end;
  const std::string_view parameters = bytes.substr(at + 2, end - at - 2);
  // Private sequences (ESC [ ? ...) set modes the model does not have.
  if (parameters.empty() || parameters[0] != '?') control_sequence(parameters, bytes[end]);
  return end + 1;
}

void Terminal::control_sequence(std::string_view parameters, char final) {
  const std::vector<int> values = numbers(parameters);
  const int count = parameter(values, 0, 1);
  const int column = cursor_column();
  switch (final) {
    case 'A':
      row_ = std::max(0, row_ - count);
      // Storing the clamped column ends a pending wrap even though the move is vertical.
      column_ = column;
      break;
    case 'B':
      row_ = std::min(rows_ - 1, row_ + count);
      column_ = column;
      break;
    case 'C':
      column_ = std::min(columns_ - 1, column + count);
      break;
    case 'D':
      column_ = std::max(0, column - count);
      break;
    case 'G':
      // Positions count from 1: with 80 columns, a missing parameter gives column 0 and 200 gives
      // column 79.
      column_ = std::min(columns_, count) - 1;
      break;
    case 'H':
      row_ = std::min(rows_, count) - 1;
      column_ = std::min(columns_, parameter(values, 1, 1)) - 1;
      break;
    case 'J': {
      const int mode = values.empty() ? 0 : values[0];
      // The loop erases whole rows and the lines after it treat the cursor's row. With the cursor
      // on row 5 of 24, mode 0 clears rows 6 to 23 and the rest of row 5; mode 1 clears rows 0 to
      // 4 and row 5 through the cursor.
      const int first = mode == 0 ? row_ + 1 : 0;
      const int last = mode == 1 ? row_ : rows_;
      for (int row = first; row < last; ++row) erase(row, 0, columns_);
      if (mode == 0) erase(row_, column, columns_);
      if (mode == 1) erase(row_, 0, column + 1);
      if (mode == 2) erase(row_, 0, columns_);
      break;
    }
    case 'K': {
      const int mode = values.empty() ? 0 : values[0];
      erase(row_, mode == 0 ? column : 0, mode == 1 ? column + 1 : columns_);
      break;
    }
    case 'm':
      select_graphic_rendition(parameters);
      break;
    default:
      break;
  }
}

void Terminal::select_graphic_rendition(std::string_view parameters) {
  // An empty parameter string arrives as {0}, so ESC [ m resets the style.
  const std::vector<int> values = numbers(parameters);
  for (std::size_t i = 0; i < values.size(); ++i) {
    const int value = values[i];
    if (value == 38 || value == 48) {
      // 38;5;N or 38;2;R;G;B: the colour is kept as written.
      const std::size_t taken = i + 1 < values.size() && values[i + 1] == 2 ? 4 : 2;
      std::string colour = std::to_string(value);
      for (std::size_t k = i + 1; k <= i + taken && k < values.size(); ++k) {
        colour += ";" + std::to_string(values[k]);
      }
      (value == 38 ? style_.foreground : style_.background) = colour;
      // Skips the colour's own numbers, which would otherwise be read as attributes. In 38;5;208;1
      // `i` moves from 0 to 2, the loop steps to 3, and the 1 sets bold.
      i += taken;
    } else if (value == 0) {
      style_ = CellStyle{};
    } else if (value == 1) {
      style_.bold = true;
    } else if (value == 2) {
      style_.dim = true;
    } else if (value == 3) {
      style_.italic = true;
    } else if (value == 4) {
      style_.underline = true;
    } else if (value == 7) {
      style_.reverse = true;
    } else if (value == 22) {
      style_.bold = style_.dim = false;
    } else if (value == 23) {
      style_.italic = false;
    } else if (value == 24) {
      style_.underline = false;
    } else if (value == 27) {
      style_.reverse = false;
    } else if ((value >= 30 && value <= 37) || (value >= 90 && value <= 97)) {
      style_.foreground = std::to_string(value);
    } else if (value == 39) {
      style_.foreground.clear();
    } else if ((value >= 40 && value <= 47) || (value >= 100 && value <= 107)) {
      style_.background = std::to_string(value);
    } else if (value == 49) {
      style_.background.clear();
    }
  }
}

std::string Terminal::row_text(int row) const {
  std::string text;
  for (const Cell& cell : cells_[row]) text += cell.text;
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::vector<std::string> Terminal::screen() const {
  std::vector<std::string> rows;
  // A row counts as blank by its text alone, so coloured blanks at the bottom are dropped as well.
  for (int row = 0; row < rows_; ++row) rows.push_back(row_text(row));
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

std::vector<std::string> Terminal::all_rows() const {
  std::vector<std::string> rows = scrolled_;
  for (std::string& row : screen()) rows.push_back(std::move(row));
  return rows;
}

int Terminal::column_of(int row, std::size_t offset) const {
  std::size_t bytes = 0;
  for (int column = 0; column < columns_; ++column) {
    // The second cell of a wide character adds no bytes. If a three-byte wide character starts the
    // row, offsets 0 to 2 give column 0 and offset 3 gives column 2.
    bytes += cells_[row][column].text.size();
    if (bytes > offset) return column;
  }
  return columns_;
}

}  // namespace zembrova::testing
