#pragma once
// Printing of a protocol result batch as a text table.

#include <string>

#include "common.pb.h"

namespace zembrova::protocol {

// Appends the batch as a text table to out: the header names as the title row when print_header
// is true, then one row per entry of data_set.row with the value_text of each value.
void render_data_set(const common::DataSetMsg& data_set, bool print_header, std::string& out);

// Prints the batch as render_data_set lays it out to standard output with one write, and
// flushes; write errors are ignored.
void printstd(const common::DataSetMsg& data_set, bool print_header);

}  // namespace zembrova::protocol
