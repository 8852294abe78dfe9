#include "text/text_table.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace zembrova::text {
namespace {

using Cells = std::vector<std::string>;

// Renders the table, its rows added whole or written cell by cell into the table's buffer; into
// `reused` after clearing it when given.
std::string render(const std::optional<Cells>& title, const std::vector<Cells>& rows,
                   bool cell_by_cell = false, TextTable* reused = nullptr) {
  TextTable fresh;
  TextTable& table = reused != nullptr ? *reused : fresh;
  table.clear();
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
      {"a line feed ending one-line cells starts no line",
       Cells{"x\n", "y"},
       {{"1\r\n", "\n"}, {"2", "\r\n"}},
       "+---+---+\n"
       "| x | y |\n"
       "+===+===+\n"
       "| 1 |   |\n"
       "+---+---+\n"
       "| 2 |   |\n"
       "+---+---+\n"},
      {"colour sequences take no room",
       std::nullopt,
       {{"\x1b[1;31mred\x1b[0m"}, {"green"}},
       "+-------+\n"
       "| \x1b[1;31mred\x1b[0m   |\n"
       "+-------+\n"
       "| green |\n"
       "+-------+\n"},
      {"plain rows between measured ones; a line feed in the last eight bytes of a row",
       std::nullopt,
       {{"plain", "row"}, {"中文", "x"}, {"abcdefgh\n9", "z"}, {"last", "y"}},
       "+----------+-----+\n"
       "| plain    | row |\n"
       "+----------+-----+\n"
       "| 中文     | x   |\n"
       "+----------+-----+\n"
       "| abcdefgh | z   |\n"
       "| 9        |     |\n"
       "+----------+-----+\n"
       "| last     | y   |\n"
       "+----------+-----+\n"},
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
  // One table reused from case to case lays each out as a new one would.
  TextTable reused;
  for (const auto& c : cases) {
    EXPECT_EQ(render(c.title, c.rows), c.expected) << c.name;
    EXPECT_EQ(render(c.title, c.rows, /*cell_by_cell=*/true), c.expected) << c.name;
    EXPECT_EQ(render(c.title, c.rows, /*cell_by_cell=*/true, &reused), c.expected) << c.name;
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

// What print writes to a file.
std::string printed(const TextTable& table) {
  std::FILE* file = std::tmpfile();
  if (file == nullptr) return "no temporary file";
  const std::error_code failed = table.print(file);
  std::string written;
  std::rewind(file);
  char buffer[1 << 16];
  for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
    written.append(buffer, got);
  }
  std::fclose(file);
  return failed ? failed.message() : written;
}

TEST(TextTable, PrintWritesTheRenderedTable) {
  TextTable table;
  table.set_title({"k"});
  table.add_row({"v1", "v2"});
  std::string expected;
  table.render(expected);
  EXPECT_EQ(printed(table), expected);
}

// The layout of one-column rows of ASCII text, spelled out the plain way.
std::string plain_layout(const std::vector<std::string>& rows) {
  std::size_t width = 0;
  for (const std::string& row : rows) width = std::max(width, row.size());
  const std::string line = "+" + std::string(width + 2, '-') + "+\n";
  std::string out = line;
  for (std::size_t r = 0; r < rows.size(); ++r) {
    if (r > 0) out += line;
    out += "| " + rows[r] + std::string(width - rows[r].size(), ' ') + " |\n";
  }
  return out + line;
}

TEST(TextTable, TablesOfAnySizeAreWrittenWhole) {
  struct Case {
    std::string name;
    std::vector<std::string> rows;
  };
  std::vector<std::string> many_rows;
  for (int i = 0; i < 20000; ++i) many_rows.push_back(std::to_string(i * 7));
  std::vector<std::string> wide_rows = {"a", std::string(300000, 'w'), "b"};
  std::vector<std::string> wide_and_many(50, "r");
  wide_and_many[17] = std::string(70000, 'w');
  const std::vector<Case> cases = {
      {"many rows", many_rows},
      {"lines wider than a piece", wide_rows},
      {"a wide column over many rows", wide_and_many},
  };
  for (const Case& c : cases) {
    TextTable table;
    for (const std::string& row : c.rows) table.add_row({row});
    const std::string expected = plain_layout(c.rows);
    std::string rendered;
    table.render(rendered);
    EXPECT_TRUE(rendered == expected) << c.name;
    EXPECT_TRUE(printed(table) == expected) << c.name;
  }
}

TEST(TextTable, PrintReportsTheWriteThatFailed) {
  for (const int rows : {1, 10000}) {  // a write of stdio's buffer, and writes of whole pieces
    TextTable table;
    for (int r = 0; r < rows; ++r) table.add_row({"cell"});
    std::FILE* full = std::fopen("/dev/full", "w");
    ASSERT_NE(full, nullptr);
    EXPECT_EQ(table.print(full), std::errc::no_space_on_device) << rows;
    std::fclose(full);
  }
}

// Resident memory of this process in KiB.
long resident_kib() {
  long pages = 0;
  long resident = 0;
  std::ifstream("/proc/self/statm") >> pages >> resident;
  return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

TEST(TextTable, PrintingAWideTableNeedsAboutOneLineOfMemory) {
  // One cell of 1 MiB and 1,000 short rows: every line is padded to the wide cell, 2 GiB of
  // text in all, printed to /dev/null by a child process whose peak memory is then read.
  const long before_kib = resident_kib();
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    TextTable table;
    table.set_title({"c"});
    table.add_row({std::string(1 << 20, 'w')});
    for (int r = 0; r < 1000; ++r) table.add_row({"r"});
    std::FILE* null = std::fopen("/dev/null", "w");
    _exit(null != nullptr && !table.print(null) ? 0 : 1);
  }
  int status = 0;
  rusage usage{};
  ASSERT_EQ(wait4(child, &status, 0, &usage), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  // The cell itself, the table's copy of it and a line of the layout, with room to spare.
  EXPECT_LT(usage.ru_maxrss - before_kib, 64 * 1024);
}

// A table that shows control characters lays out the texts as shown: a tab, an escape or a
// carriage return takes the width of its visible form, beside wide characters, in the title
// and in cells written either way, while one before a line feed stays a part of the line end;
// clearing the table keeps the option.
TEST(TextTable, VisibleControlCharactersKeepTheTableAligned) {
  TextTable table(Controls::kVisible);
  for (int round = 0; round < 2; ++round) {
    table.clear();
    table.set_title({"n\a", "\xe4\xb8\xad"});
    table.add_row({"a\tb", "\x1b[31m\xe4\xb8\xad"});
    table.begin_row();
    table.cell_text() += "cr\rX\xc2\x9b";
    table.end_cell();
    table.cell_text() += "two\r\nl\x7f";
    table.end_cell();
    std::string out;
    table.render(out);
    EXPECT_EQ(out,
              "+-------------+------------+\n"
              "| n\\x07       | \xe4\xb8\xad         |\n"
              "+=============+============+\n"
              "| a\\tb        | \\x1B[31m\xe4\xb8\xad |\n"
              "+-------------+------------+\n"
              "| cr\\rX\\u009B | two        |\n"
              "|             | l\\x7F      |\n"
              "+-------------+------------+\n")
        << round;
  }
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
