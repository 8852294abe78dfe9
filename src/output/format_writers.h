#pragma once
// The result writers of the formats other than the table (output/result_writer.h says what each
// writes), one source file each; make_result_writer chooses among them.

#include <cstddef>
#include <cstdio>
#include <memory>

#include "output/result_writer.h"
#include "picture/picture.h"
#include "text/control_chars.h"

namespace zembrova::output {

// csv when `separator` is ',', tsv when it is '\t'.
std::unique_ptr<ResultWriter> make_delimited_writer(std::FILE* stream, char separator);
// With Controls::kVisible, DEL and C1 in the JSON text are written as \u escapes.
std::unique_ptr<ResultWriter> make_json_lines_writer(std::FILE* stream, text::Controls controls);
std::unique_ptr<ResultWriter> make_vertical_writer(std::FILE* stream);
// The graph writers, as `graph` says (GraphSettings); boxart's `graph.messages` also takes the
// line that says why a graph is not drawn.
std::unique_ptr<ResultWriter> make_dot_writer(std::FILE* stream, const GraphSettings& graph);
std::unique_ptr<ResultWriter> make_graphml_writer(std::FILE* stream, const GraphSettings& graph);
std::unique_ptr<ResultWriter> make_boxart_writer(std::FILE* stream, const GraphSettings& graph);

}  // namespace zembrova::output
