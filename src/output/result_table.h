#pragma once
// Printing of a result batch, of either form, as the console's text table: the column names as
// the title row when print_header is true, then one row per row of the batch with the cell text
// of each value (output/cell_text.h: labelled texts for MessagePack values).

#include <cstdio>
#include <string>
#include <system_error>

#include "protocol/result_view.h"
#include "text/text_table.h"
#include "value/data_set.h"

namespace zembrova::output {

// Prints the batch to `stream` and flushes. The table is emptied and filled with the batch,
// keeping its buffers for the next one. Returns an empty code, or the error of the write that
// failed.
std::error_code printstd(std::FILE* stream, const protocol::DataSetView& data_set,
                         bool print_header, text::TextTable& table);
std::error_code printstd(std::FILE* stream, const value::DataSet& data_set, bool print_header,
                         const value::LabelMap& labels, text::TextTable& table);

// Appends the table printstd would print to out.
void render_table(const protocol::DataSetView& data_set, bool print_header, std::string& out);
void render_table(const value::DataSet& data_set, bool print_header, const value::LabelMap& labels,
                  std::string& out);

}  // namespace zembrova::output
