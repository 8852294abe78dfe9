#include "console/line_display.h"

#include <fmt/format.h>

#include <algorithm>

#include "text/display_width.h"

namespace zembrova::console {
namespace {

constexpr std::string_view kReset = "\x1b[0m";
constexpr std::string_view kEraseRow = "\x1b[K";
constexpr std::string_view kEraseBelow = "\x1b[J";
constexpr std::string_view kReplacement = "\xef\xbf\xbd";  // U+FFFD
constexpr int kTabStop = 8;

struct Place {
  int row = 0;
  int column = 0;
};

// How one character of the text is shown: as itself, as blanks (a tab), as two cells "^X" (a
// control character), as the end of its row (a line feed), or on a blank of its own (a character
// of no columns with nothing of its text to join).
struct Shape {
  enum class Kind { kItself, kBlanks, kCaret, kRowEnd, kOnBlank };
  Kind kind = Kind::kItself;
  std::size_t length = 1;  // the character's bytes in the text
  int columns = 0;         // all its cells together
  int first_cell = 0;      // the columns of its first cell
  std::string_view bytes;  // kItself: what is written
  char caret = 0;          // kCaret: the letter after "^"
};

Shape shape_at(std::string_view text, std::size_t at, int column) {
  Shape shape;
  const auto byte = static_cast<unsigned char>(text[at]);
  if (byte == '\n') {
    shape.kind = Shape::Kind::kRowEnd;
  } else if (byte == '\t') {
    shape.kind = Shape::Kind::kBlanks;
    shape.columns = kTabStop - column % kTabStop;
    shape.first_cell = 1;
  } else if (byte < 0x20 || byte == 0x7f) {
    shape.kind = Shape::Kind::kCaret;
    shape.columns = 2;
    shape.first_cell = 1;
    shape.caret = static_cast<char>(byte ^ 0x40);
  } else {
    const text::CodePoint point = text::code_point_at(text, at);
    shape.length = point.length;
    // A C1 control character written as itself could act on the terminal.
    const bool c1_control = point.value >= 0x80 && point.value < 0xa0;
    if (!point.well_formed || c1_control) {
      shape.columns = shape.first_cell = 1;
      shape.bytes = kReplacement;
    } else {
      shape.columns = shape.first_cell = point.width;
      shape.bytes = text.substr(at, point.length);
    }
  }
  return shape;
}

// The shape of the character at `at`, where a character of no columns (a combining mark) that
// begins the text or a row of it gets a blank to stand on: on the terminal it would join the
// cell before, which a redraw does not write again (the prompt's last, the line's last before a
// hint), and so pile up there or change what was typed.
Shape shape_in(std::string_view text, std::size_t at, int column) {
  Shape shape = shape_at(text, at, column);
  if (shape.kind == Shape::Kind::kItself && shape.columns == 0 &&
      (at == 0 || text[at - 1] == '\n')) {
    shape.kind = Shape::Kind::kOnBlank;
    shape.columns = shape.first_cell = 1;
  }
  return shape;
}

// The bytes of a drawing and the terminal's cursor as they move it: `column` == width is the
// terminal's deferred wrap, in which the next character goes to the next row.
class Drawer {
 public:
  explicit Drawer(int width) : width_(std::max(width, 2)) {}

  int width() const { return width_; }
  Place place() const { return {row_, column_}; }

  // The column the next character starts in, as far as its tab stop goes: the first after the
  // deferred wrap.
  int next_column() const { return column_ == width_ ? 0 : column_; }

  // Where a character whose first cell takes `columns` is drawn.
  Place place_of(int columns) const {
    if (column_ + std::max(columns, 1) > width_) return {row_ + 1, 0};
    return {row_, column_};
  }

  // The SGR sequence of the cells that follow ("": plain).
  void style(std::string_view sequence) {
    if (sequence == style_) return;
    if (!style_.empty()) out_ += kReset;
    out_ += sequence;
    style_ = sequence;
  }

  void draw(const Shape& shape) {
    switch (shape.kind) {
      case Shape::Kind::kItself:
        cell(shape.bytes, shape.columns);
        break;
      case Shape::Kind::kBlanks:
        for (int i = 0; i < shape.columns; ++i) cell(" ", 1);
        break;
      case Shape::Kind::kCaret:
        cell("^", 1);
        cell(std::string_view(&shape.caret, 1), 1);
        break;
      case Shape::Kind::kRowEnd:
        end_row();
        break;
      case Shape::Kind::kOnBlank:
        cell(" ", 1);
        cell(shape.bytes, 0);
        break;
    }
  }

  // Ends the row: what is left of it is cleared, and the cursor goes to the next row's start.
  void end_row() {
    const std::string_view kept = style_;
    style("");
    if (column_ < width_) out_ += kEraseRow;
    out_ += "\r\n";
    ++row_;
    column_ = 0;
    style(kept);
  }

  // Leaves the deferred wrap for the next row's start, so that the cursor has a cell to be in.
  void leave_deferred_wrap() {
    if (column_ == width_) end_row();
  }

  // Writes `bytes` that take no column (escape sequences of the prompt).
  void write_through(std::string_view bytes) { out_ += bytes; }

  // Lays out what `draw` would, without writing it: the screen shows it already. Ends with the
  // cursor moved there.
  void pass_over(std::string_view shown) {
    const std::size_t written = out_.size();
    draw_prompt(shown);
    out_.resize(written);
    if (row_ > 0) fmt::format_to(std::back_inserter(out_), "\x1b[{}B", row_);
    if (column_ > 0) fmt::format_to(std::back_inserter(out_), "\x1b[{}C", column_);
  }

  void draw_prompt(std::string_view prompt) {
    std::size_t at = 0;
    while (at < prompt.size()) {
      if (prompt[at] == '\001') {
        const std::size_t end = std::min(prompt.find('\002', at), prompt.size());
        write_through(prompt.substr(at + 1, end - at - 1));
        at = end + 1;
        continue;
      }
      const Shape shape = shape_at(prompt, at, next_column());
      draw(shape);
      at += shape.length;
    }
  }

  // Clears the screen below what was drawn and puts the cursor at `cursor`.
  void finish(Place cursor) {
    style("");
    out_ += kEraseBelow;
    if (cursor.row == row_ && cursor.column == column_) return;
    if (row_ > cursor.row) fmt::format_to(std::back_inserter(out_), "\x1b[{}A", row_ - cursor.row);
    out_ += '\r';
    if (cursor.column > 0) fmt::format_to(std::back_inserter(out_), "\x1b[{}C", cursor.column);
  }

  std::string take() { return std::move(out_); }

 private:
  // One cell of `columns` (0 to 2): a wide character that does not fit before the edge goes to the
  // next row, the edge's cell cleared; at the deferred wrap the terminal wraps by itself.
  void cell(std::string_view bytes, int columns) {
    if (columns > 0 && column_ + columns > width_) {
      if (column_ < width_) {
        end_row();
      } else {
        ++row_;
        column_ = 0;
      }
    }
    out_ += bytes;
    column_ += columns;
  }

  int width_;
  int row_ = 0;
  int column_ = 0;
  std::string_view style_;
  std::string out_;
};

// Draws the hint as far as it goes before its first line feed and one column before the edge.
void draw_hint(Drawer& drawer, std::string_view hint) {
  drawer.style(kHintSequence);
  for (std::size_t at = 0; at < hint.size();) {
    const Shape shape = shape_in(hint, at, drawer.next_column());
    if (shape.kind == Shape::Kind::kRowEnd) break;
    if (drawer.place().column + shape.columns > drawer.width() - 1) break;
    drawer.draw(shape);
    at += shape.length;
  }
}

}  // namespace

LineDrawing draw_line(const LineLook& look) {
  Drawer drawer(look.width);
  if (look.prompt_shown) drawer.pass_over(look.prompt);
  // A prompt that ends in the last column leaves the terminal in its deferred wrap, which no
  // cursor movement can bring back: it is written again.
  if (!look.prompt_shown || drawer.place().column == drawer.width()) {
    drawer = Drawer(look.width);
    drawer.draw_prompt(look.prompt);
  }
  const std::size_t cursor = std::min(look.cursor, look.line.size());
  Place cursor_place;
  auto span = look.paints.begin();
  for (std::size_t at = 0; at < look.line.size();) {
    while (span != look.paints.end() && span->end <= at) ++span;
    const bool painted = span != look.paints.end() && span->begin <= at;
    drawer.style(painted ? paint_sequence(span->paint) : "");
    const Shape shape = shape_in(look.line, at, drawer.next_column());
    // A cursor inside a character's bytes stands on the character.
    if (at <= cursor && cursor < at + shape.length) {
      cursor_place = drawer.place_of(shape.first_cell);
    }
    drawer.draw(shape);
    at += shape.length;
  }
  drawer.style("");
  drawer.leave_deferred_wrap();
  if (cursor == look.line.size()) {
    cursor_place = drawer.place();
    if (!look.hint.empty()) draw_hint(drawer, look.hint);
  }
  LineDrawing drawing;
  drawing.rows = drawer.place().row + 1;
  drawer.finish(cursor_place);
  drawing.bytes = drawer.take();
  drawing.cursor_row = cursor_place.row;
  drawing.cursor_column = cursor_place.column;
  return drawing;
}

}  // namespace zembrova::console
