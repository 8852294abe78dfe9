/*
 * Checks the tables drawn from protobuf result messages. Each test builds a message, which is
 * serialized, wrapped in a view and rendered to a string that is compared in full. Labels come
 * from the message itself, so no label map is involved.
 */
#include "output/result_table.h"

#include <gtest/gtest.h>

#include <string>

namespace zembrova::output {
namespace {

using protocol::DataSetView;

common::DataSetMsg id_name_table() {
  common::DataSetMsg data;
  data.add_header("id");
  data.add_header("name");
  for (const auto& [id, name] : {std::pair{1, "Tom"}, std::pair{2, "Jerry"}}) {
    auto* row = data.add_row();
    row->add_value()->set_valuei64(id);
    row->add_value()->set_valuestr(name);
  }
  return data;
}

// The table of the batch as it arrives: encoded, and read in place.
std::string render(const common::DataSetMsg& data, bool print_header) {
  // The view reads these bytes in place, so they need a named local that outlives the rendering.
  const std::string bytes = data.SerializeAsString();
  DataSetView view;
  view.add(bytes);
  std::string out;
  render_table(view, print_header, out);
  return out;
}

TEST(DataSetPrinter, HeaderAndRows) {
  EXPECT_EQ(render(id_name_table(), true),
            "+----+-------+\n"
            "| id | name  |\n"
            "+====+=======+\n"
            "| 1  | Tom   |\n"
            "+----+-------+\n"
            "| 2  | Jerry |\n"
            "+----+-------+\n");
  // Without its header the first column narrows from two characters to one, as only printed text
  // counts towards the width.
  EXPECT_EQ(render(id_name_table(), false),
            "+---+-------+\n"
            "| 1 | Tom   |\n"
            "+---+-------+\n"
            "| 2 | Jerry |\n"
            "+---+-------+\n");
}

TEST(DataSetPrinter, EmptyResults) {
  EXPECT_EQ(render(common::DataSetMsg(), true), "++\n||\n++\n++\n");
  common::DataSetMsg header_only;
  header_only.add_header("count(*)");
  EXPECT_EQ(render(header_only, true),
            "+----------+\n"
            "| count(*) |\n"
            "+==========+\n"
            "+----------+\n");
}

// The row has three values for two headers, and its path has a source vertex but no steps, which
// takes three lines.
TEST(DataSetPrinter, RowsWiderThanHeaderAndMultiLineCells) {
  common::DataSetMsg data;
  data.add_header("a");
  data.add_header("b");
  auto* row = data.add_row();
  row->add_value()->set_valuei32(1);
  auto* path = row->add_value()->mutable_valuepath()->mutable_src_vid();
  path->set_id_int(7);
  path->set_label("p");
  // Two characters, each two terminal columns wide: 4 plus 2 for padding gives the six dashes.
  row->add_value()->set_valuestr("名前");
  // The count leaves no trace in the expected table.
  data.add_count(1);
  EXPECT_EQ(render(data, true),
            "+---+----------------------------+------+\n"
            "| a | b                          |      |\n"
            "+===+============================+======+\n"
            "| 1 | Path: [                    | 名前 |\n"
            "|   |     Vertex id: 7, label: p |      |\n"
            "|   | ]                          |      |\n"
            "+---+----------------------------+------+\n");
}

}  // namespace
}  // namespace zembrova::output
