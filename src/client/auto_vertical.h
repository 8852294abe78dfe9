#pragma once
// The table format that turns to vertical records where a table would not fit: the writer behind
// the interactive console's "\x auto".

#include <cstddef>
#include <cstdio>
#include <memory>

#include "output/result_writer.h"

namespace zembrova {

// The width in columns of the text table `batch` would print: its columns (the named ones, or
// more when a row has more cells) at the display width of their widest line, with the table's
// rules between them.
std::size_t table_width(const output::Batch& batch);

// A writer for one statement that writes each batch as a table, or as vertical records when
// that table would be wider than `columns` (output/result_writer.h gives both forms).
std::unique_ptr<output::ResultWriter> make_auto_vertical_writer(std::size_t columns,
                                                                std::FILE* stream,
                                                                text::Controls controls);

}  // namespace zembrova
