#include "text/text_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

namespace zembrova::text {
namespace {

using Cells = std::vector<std::string>;

// Renders the table, its rows added whole or written cell by cell into the table's buffer.
std::string render(const std::optional<Cells>& title, const std::vector<Cells>& rows,
                   bool cell_by_cell = false) {
  TextTable table;
  if (title) table.set_title(*title);
  for (const auto& row : rows) {
    if (!cell_by_cell) {
      table.add_row(row);
      continue;
    }
    table.begin_row();
    for (const auto& cell : row) {
      table.cell_text() += cell;
      table.end_cell();
    }
  }
  std::string out;
  table.render(out);
  return out;
}

struct LayoutCase {
  std::string name;
  std::optional<Cells> title;
  std::vector<Cells> rows;
  std::string expected;
};

TEST(TextTable, Layouts) {
  const std::vector<LayoutCase> cases = {
      {"title and two rows",
       Cells{"id", "name"},
       {{"1", "Tom"}, {"2", "Jerry"}},
       "+----+-------+\n"
       "| id | name  |\n"
       "+====+=======+\n"
       "| 1  | Tom   |\n"
       "+----+-------+\n"
       "| 2  | Jerry |\n"
       "+----+-------+\n"},
      {"empty title, no rows", Cells{}, {}, "++\n||\n++\n++\n"},
      {"title only",
       Cells{"a", "bb"},
       {},
       "+---+----+\n"
       "| a | bb |\n"
       "+===+====+\n"
       "+---+----+\n"},
      {"row wider than the title",
       Cells{"a", "b"},
       {{"1", "2", "3"}},
       "+---+---+---+\n"
       "| a | b |   |\n"
       "+===+===+===+\n"
       "| 1 | 2 | 3 |\n"
       "+---+---+---+\n"},
      {"short rows are filled, empty cells have width zero",
       std::nullopt,
       {{"x"}, {"", "", ""}},
       "+---+--+--+\n"
       "| x |  |  |\n"
       "+---+--+--+\n"
       "|   |  |  |\n"
       "+---+--+--+\n"},
      {"wide characters pad by display width",
       Cells{"名前", "n"},
       {{"a", "中文字"}},
       "+------+--------+\n"
       "| 名前 | n      |\n"
       "+======+========+\n"
       "| a    | 中文字 |\n"
       "+------+--------+\n"},
      {"multi-line cells",
       std::nullopt,
       {{"a\r\nbbb\n", "x", "\n"}, {"p\n\nq", "y\rz"}},
       "+-----+----+--+\n"
       "| a   | x  |  |\n"
       "| bbb |    |  |\n"
       "+-----+----+--+\n"
       "| p   | y\rz |  |\n"  // a lone carriage return stays, with width zero
       "|     |    |  |\n"
       "| q   |    |  |\n"
       "+-----+----+--+\n"},
      {"colour sequences take no room",
       std::nullopt,
       {{"\x1b[1;31mred\x1b[0m"}, {"green"}},
       "+-------+\n"
       "| \x1b[1;31mred\x1b[0m   |\n"
       "+-------+\n"
       "| green |\n"
       "+-------+\n"},
      {"no title, no rows", std::nullopt, {}, "++\n++\n"},
      {"wide title over plain rows",
       Cells{"名前"},
       {{"ab"}, {}},
       "+------+\n"
       "| 名前 |\n"
       "+======+\n"
       "| ab   |\n"
       "+------+\n"
       "|      |\n"
       "+------+\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(render(c.title, c.rows), c.expected) << c.name;
    EXPECT_EQ(render(c.title, c.rows, /*cell_by_cell=*/true), c.expected) << c.name;
  }
}

TEST(TextTable, DisplayWidth) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"", 0},
      {"plain ascii", 11},
      {"中文", 4},
      {"ＡＢ", 4},  // fullwidth forms
      {"ｱ", 1},     // halfwidth katakana
      {"😀", 2},
      {"e\u0301", 1},   // combining acute accent
      {"a\u200bb", 2},  // zero width space
      {"a\u200db", 2},  // zero width joiner
      {"a\tb\x07", 2},  // controls
      {"\u0085x", 1},   // C1 control
      {"\x1b[31mred\x1b[0m", 3},
      {"\x1b[31", 3},  // not a complete colour sequence: only the escape is invisible
      // Each maximal ill-formed part counts as one replacement character.
      {"\xff\xc3", 2},
      {"\xe4\xb8", 1},
      {"\xed\xa0\x80", 3},
      {"é", 1},
  };
  for (const auto& [text, width] : cases) {
    EXPECT_EQ(display_width(text), width) << text;
  }
}

TEST(TextTable, PrintWritesTheRenderedTable) {
  TextTable table;
  table.set_title({"k"});
  table.add_row({"v1", "v2"});
  std::string expected;
  table.render(expected);

  std::FILE* file = std::tmpfile();
  ASSERT_NE(file, nullptr);
  table.print(file);
  std::rewind(file);
  std::string written(expected.size() + 16, '\0');
  written.resize(std::fread(written.data(), 1, written.size(), file));
  std::fclose(file);
  EXPECT_EQ(written, expected);
}

TEST(TextTable, RenderAppends) {
  TextTable table;
  table.add_row({"a"});
  std::string out = "before\n";
  table.render(out);
  EXPECT_EQ(out, "before\n+---+\n| a |\n+---+\n");
}

}  // namespace
}  // namespace zembrova::text
