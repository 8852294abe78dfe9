#include "output/result_writer.h"

#include <utility>

#include "output/format_writers.h"
#include "output/visible_batch.h"
#include "text/control_chars.h"
#include "text/text_table.h"

namespace zembrova::output {
namespace {

using format::Format;

class TableWriter final : public ResultWriter {
 public:
  TableWriter(std::FILE* stream, text::Controls controls) : stream_(stream), table_(controls) {}
  std::error_code write_batch(const Batch& batch) override {
    return batch.print_table(table_, stream_);
  }

 private:
  std::FILE* const stream_;
  text::TextTable table_;  // refilled by every batch of the statement
};

// A text writer (csv, tsv, vertical) fed every batch with its control characters visible, those
// of the names and of the cells as `names` and `cells` say.
class VisibleTextWriter final : public ResultWriter {
 public:
  VisibleTextWriter(std::unique_ptr<ResultWriter> writer, text::Rewrite names, text::Rewrite cells)
      : writer_(std::move(writer)), names_(names), cells_(cells) {}
  std::error_code write_batch(const Batch& batch) override {
    return writer_->write_batch(VisibleBatch(batch, names_, cells_));
  }

 private:
  std::unique_ptr<ResultWriter> writer_;
  text::Rewrite names_;
  text::Rewrite cells_;
};

std::unique_ptr<ResultWriter> text_writer(Format format, std::FILE* stream) {
  switch (format) {
    case Format::kCsv:
      return make_delimited_writer(stream, ',');
    case Format::kTsv:
      return make_delimited_writer(stream, '\t');
    default:
      return make_vertical_writer(stream);
  }
}

// text_writer for a terminal. tsv shows tab and carriage return as "\t" and "\r" already; a
// vertical value, like a table cell, takes a carriage return before a line feed as a part of the
// line end, while a name is written as it is on its one line.
std::unique_ptr<ResultWriter> visible_text_writer(Format format, std::FILE* stream) {
  using text::Rewrite;
  Rewrite names = Rewrite::kAll;
  Rewrite cells = Rewrite::kAll;
  if (format == Format::kTsv) {
    names = cells = Rewrite::kAllButTabAndReturn;
  } else if (format == Format::kVertical) {
    cells = Rewrite::kAllButLineEnds;
  }
  return std::make_unique<VisibleTextWriter>(text_writer(format, stream), names, cells);
}

}  // namespace

std::unique_ptr<ResultWriter> make_result_writer(Format format, std::FILE* stream,
                                                 text::Controls controls,
                                                 const GraphSettings& graph) {
  switch (format) {
    case Format::kDot:
      return make_dot_writer(stream, graph);
    case Format::kGraphml:
      return make_graphml_writer(stream, graph);
    case Format::kBoxart:
      return make_boxart_writer(stream, graph);
    case Format::kTable:
      return std::make_unique<TableWriter>(stream, controls);
    case Format::kJsonl:
      return make_json_lines_writer(stream, controls);
    case Format::kCsv:
    case Format::kTsv:
    case Format::kVertical:
      return controls == text::Controls::kVisible ? visible_text_writer(format, stream)
                                                  : text_writer(format, stream);
  }
  return std::make_unique<TableWriter>(stream, controls);
}

}  // namespace zembrova::output
