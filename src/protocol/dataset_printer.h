#pragma once
// Printing of a protocol result batch as a text table.

#include <cstdio>
#include <string>
#include <system_error>

#include "protocol/result_view.h"
#include "text/text_table.h"

namespace zembrova::protocol {

// Appends the batch as a text table to out: the header names as the title row when print_header
// is true, then one row per row of data_set with the value_text of each value.
void render_data_set(const DataSetView& data_set, bool print_header, std::string& out);

// Prints the batch as render_data_set lays it out to `stream`, and flushes. The table is
// emptied and filled with the batch, keeping its buffers for the next one. Returns an empty code,
// or the error of the write that failed.
std::error_code printstd(std::FILE* stream, const DataSetView& data_set, bool print_header,
                         text::TextTable& table);

}  // namespace zembrova::protocol
