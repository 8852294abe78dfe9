/*
 * Replays a program's output into rows of one-character cells and returns what is left visible.
 * `screen_lines` feeds a fresh `Screen` once; `step` consumes one unit at a time and returns where
 * the next begins, handing ESC to `escape`. Both act on a shared cursor, `row_` and `column_`, and
 * rows and cells come into being when first reached.
 */
#include "support/screen.h"

#include <cstddef>

namespace zembrova::testing {
namespace {

class Screen {
 public:
  void feed(std::string_view bytes) {
    for (std::size_t at = 0; at < bytes.size();) at = step(bytes, at);
  }

  std::vector<std::string> lines() const {
    std::vector<std::string> shown;
    for (const std::vector<std::string>& row : rows_) {
      std::string line;
      for (const std::string& cell : row) line += cell;
      // For a line of blanks alone, `find_last_not_of` gives `npos`, and `npos + 1` wraps to 0, so
      // the whole line is erased.
      line.erase(line.find_last_not_of(' ') + 1);
      shown.push_back(std::move(line));
    }
    return shown;
  }

 private:
  std::vector<std::string>& row() {
    if (rows_.size() <= row_) rows_.resize(row_ + 1);
    return rows_[row_];
  }

  // Takes the byte (or the sequence, or the character) at `at`; where the next one starts.
  std::size_t step(std::string_view bytes, std::size_t at) {
    const unsigned char byte = static_cast<unsigned char>(bytes[at]);
    switch (byte) {
      case '\n':
        // The column stays: "ab\ncd" shows "cd" indented by two, and only a carriage return goes
        // back to column 0.
        ++row_;
        // Creates the row even if nothing is written there, so "a\n" gives two lines, the second
        // empty.
        row();
        return at + 1;
      case '\r':
        column_ = 0;
        return at + 1;
      case '\b':
        if (column_ > 0) --column_;
        return at + 1;
      case 0x1b:
        return escape(bytes, at);
      default:
        break;
    }
    if (byte < 0x20 || byte == 0x7f) return at + 1;
    std::size_t end = at + 1;
    while (end < bytes.size() && (static_cast<unsigned char>(bytes[end]) & 0xC0) == 0x80) ++end;
    std::vector<std::string>& cells = row();
    // The cursor may stand past the row's end, after a line feed or an erasure; the gap is filled
    // with blanks.
    if (cells.size() <= column_) cells.resize(column_ + 1, " ");
    cells[column_++] = std::string(bytes.substr(at, end - at));
    return end;
  }

  // ESC [ parameters final; the erasures of the line act, the rest are dropped.
  std::size_t escape(std::string_view bytes, std::size_t at) {
    // Drops ESC and the byte after it; the `min` covers an ESC that ends the input.
    if (at + 1 >= bytes.size() || bytes[at + 1] != '[') return std::min(at + 2, bytes.size());
    std::size_t end = at + 2;
    while (end < bytes.size() && !(bytes[end] >= 0x40 && bytes[end] <= 0x7e)) ++end;
    if (end >= bytes.size()) return end;
    const std::string_view parameters = bytes.substr(at + 2, end - at - 2);
    if (bytes[end] == 'K') {
      std::vector<std::string>& cells = row();
      if (parameters.empty() || parameters == "0") {
        if (cells.size() > column_) cells.resize(column_);
      } else if (parameters == "1") {
        for (std::size_t i = 0; i <= column_ && i < cells.size(); ++i) cells[i].assign(1, ' ');
      } else if (parameters == "2") {
        // `column_` is kept, so the next character is still placed where the cursor stood.
        cells.clear();
      }
    }
    return end + 1;
  }

  std::vector<std::vector<std::string>> rows_;
  std::size_t row_ = 0;
  std::size_t column_ = 0;
};

}  // namespace

std::vector<std::string> screen_lines(std::string_view bytes) {
  Screen screen;
  screen.feed(bytes);
  return screen.lines();
}

std::string screen_text(std::string_view bytes) {
  std::string text;
  for (const std::string& line : screen_lines(bytes)) text += line + "\n";
  return text;
}

}  // namespace zembrova::testing
