// The drawing of the line being edited, replayed on the tests' terminal model: the cursor is
// where the drawing says it leaves it, nothing is drawn below the rows it says it takes, and a
// redraw over an earlier drawing (from the earlier cursor's row, the prompt passed over) leaves
// the screen exactly as the same drawing on an empty screen does.
//
// The input: a byte for the width (2 to 81 columns), two for the cursors, a byte of switches (a
// hint or none, the redraw's line one character shorter or not), then the prompt, the line and
// the hint separated by zero bytes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "console/line_display.h"
#include "support/finding.h"
#include "support/terminal.h"

namespace {

using namespace zembrova;
using fuzz::expect;
using testing::Terminal;

constexpr std::size_t kLongest = 600;  // bytes of a line: enough rows, cheap screens

// The part of `input` up to the next zero byte (or its end), which `input` then begins after.
std::string_view next_part(std::string_view& input) {
  const std::size_t end = std::min(input.find('\0'), input.size());
  const std::string_view part = input.substr(0, end);
  input.remove_prefix(std::min(end + 1, input.size()));
  return part;
}

void expect_same_screens(const Terminal& got, const Terminal& wanted) {
  for (int row = 0; row < wanted.rows(); ++row) {
    expect(got.row_text(row) == wanted.row_text(row), "a redraw left other text on the screen");
    for (int column = 0; column < wanted.columns(); ++column) {
      expect(got.style(row, column) == wanted.style(row, column),
             "a redraw left other attributes on the screen");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  const int width = 2 + data[0] % 80;
  const std::size_t first_pick = data[1];
  const std::size_t second_pick = data[2];
  const bool with_hint = (data[3] & 1) != 0;
  const bool shorter = (data[3] & 2) != 0;
  std::string_view input(reinterpret_cast<const char*>(data) + 4, size - 4);
  // The prompt's escape markers are the console's own, never in a prompt it makes.
  std::string prompt(next_part(input));
  std::erase_if(prompt, [](char c) { return c == '\001' || c == '\002'; });
  const std::string_view line = next_part(input).substr(0, kLongest);
  const std::string_view hint = with_hint ? next_part(input).substr(0, kLongest) : "";

  const console::LineDrawing first = console::draw_line({.prompt = prompt,
                                                         .line = line,
                                                         .cursor = first_pick % (line.size() + 1),
                                                         .hint = hint,
                                                         .width = width});
  const std::string_view again = shorter && !line.empty() ? line.substr(0, line.size() - 1) : line;
  const console::LineLook second_look = {.prompt = prompt,
                                         .line = again,
                                         .cursor = second_pick % (again.size() + 1),
                                         .hint = hint,
                                         .width = width};
  const console::LineDrawing second = console::draw_line(second_look);
  const int rows = std::max(first.rows, second.rows) + 2;

  Terminal screen(rows, width);
  screen.feed(first.bytes);
  expect(screen.cursor_row() == first.cursor_row && screen.cursor_column() == first.cursor_column,
         "the cursor is not where the drawing says");
  expect(first.cursor_row < first.rows, "the cursor is below the rows drawn");
  for (int row = first.rows; row < rows; ++row) {
    expect(screen.row_text(row).empty(), "text below the rows the drawing says it takes");
  }

  Terminal fresh(rows, width);
  fresh.feed(second.bytes);
  console::LineLook over_look = second_look;
  over_look.prompt_shown = true;
  const console::LineDrawing over = console::draw_line(over_look);
  expect(over.cursor_row == second.cursor_row && over.cursor_column == second.cursor_column &&
             over.rows == second.rows,
         "passing over the prompt moves the line");
  if (first.cursor_row > 0) screen.feed("\x1b[" + std::to_string(first.cursor_row) + "A");
  screen.feed("\r" + over.bytes);
  expect_same_screens(screen, fresh);
  expect(screen.cursor_row() == second.cursor_row && screen.cursor_column() == second.cursor_column,
         "the cursor is not where the redraw says");
  return 0;
}
