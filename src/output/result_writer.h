#pragma once
// Writers of a statement's result in each output format. A writer is made for one statement and
// fed its batches in order; it writes each batch as it lays it out, in chunks of 64 KiB (one
// write when the batch is smaller) and a flush at its end, and keeps nothing of it, so that
// memory grows neither with the number of rows nor with rows times the width of a line. The
// graph formats are the exception: they keep the statement's graph (bounded, output/graph.h)
// and write it, in the same chunks, when finish() is called.
//
//   table     the console's text table per batch
//   csv       a header line with the column names (once per statement, at the first batch with
//             columns), then a line per row; a field holding a comma, a double quote, CR or LF is
//             quoted, quotes doubled; a line of one empty field is written "" (an empty line
//             would be skipped by many readers); lines end with "\n"
//   tsv       the same lines separated by tabs, with backslash, tab, LF and CR written as
//             "\\", "\t", "\n", "\r"; a line of one empty field stays empty
//   jsonl     one JSON object per row, the column names as keys in column order (value_json.h);
//             a repeated name gets "_2", "_3", ...: the smallest suffix that makes it differ from
//             every column name and every key before it; a cell beyond the named columns is
//             keyed by its position counted from 1 (json_keys.h)
//   vertical  per row "-[ RECORD n ]" ruled out with "-" to the batch's widest line (the batch is
//             measured before its first record is written), then a line "name | value" per
//             cell, a cell beyond the named columns named by its position counted from 1, names
//             padded to the widest of the batch (display width); the further lines of a
//             multi-line value start with the padding and " | " (lines end at LF, and a CR just
//             before it goes with it); record numbers run on across the batches
//
//   dot       the graph elements of all the statement's cells (output/graph.h) as one Graphviz
//             digraph, written once the last batch has arrived (output/dot_text.h)
//   graphml   the same graph as a <graph> of a GraphML document (output/graphml_document.h)
//   boxart    the same graph drawn with box-drawing characters from the dot format's text
//             (output/boxart_writer.cc), or one line on the messages' stream saying why not
//
// In csv, tsv and vertical a cell is the text its table cell shows.
//
// With Controls::kVisible (output on a terminal) the control characters of column names and
// cells are shown in visible form (text/control_chars.h): in table, csv, tsv and vertical the
// texts are made visible first and then laid out, quoted or escaped as above (tsv leaves tab
// and carriage return to its own "\t" and "\r"; in table and vertical a carriage return before
// a line feed stays a part of the line end, which is not printed); jsonl additionally writes DEL
// and C1 as \u escapes. With Controls::kAsTheyAre every byte is written as it came. dot and
// graphml write control characters in visible form (or as XML character references) either way,
// and so does boxart, whose drawing is made from the dot format's text.

#include <cstdio>
#include <memory>
#include <system_error>

#include "format/format.h"
#include "output/batch.h"
#include "output/graph.h"
#include "output/graphml_document.h"
#include "output/property_names.h"
#include "picture/picture.h"
#include "text/control_chars.h"

namespace zembrova::output {

class ResultWriter {
 public:
  virtual ~ResultWriter() = default;
  // Writes the next batch of the statement and flushes the stream. Returns an empty code, or the
  // error of the first write that failed.
  virtual std::error_code write_batch(const Batch& batch) = 0;
  // Called once the statement's last batch has been written; a writer that holds the result
  // until then (dot, graphml, boxart) writes it here. Returns an empty code or the write's error.
  virtual std::error_code finish() { return {}; }
};

// What the graph writers (dot, graphml, boxart) take beyond their stream.
struct GraphSettings {
  // The run's GraphML document that a graphml writer puts its graph into; without one, its
  // graph is a document of its own.
  GraphmlDocument* document = nullptr;
  // Where the line saying that the graph reached its bound goes (the statement's other lines).
  std::FILE* messages = stderr;
  // The most nodes and links a statement's graph holds, and the most bytes.
  GraphBounds bounds = {};
  // The property names the session keeps (output/property_names.h), which the graph's schema
  // values add to and its properties are named by; nullptr: only the statement's own.
  PropertyNames* names = nullptr;
  // How long boxart's layout program may run, and the descriptor whose Ctrl+C ends it.
  picture::RunLimits layout = {};
};

// A writer of `format` for one statement, writing to `stream`, showing control characters as
// `controls` says.
std::unique_ptr<ResultWriter> make_result_writer(
    format::Format format, std::FILE* stream, text::Controls controls = text::Controls::kAsTheyAre,
    const GraphSettings& graph = {});

}  // namespace zembrova::output
