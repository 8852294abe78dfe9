#include "output/result_writer.h"

#include "output/format_writers.h"
#include "text/text_table.h"

namespace zembrova::output {
namespace {

class TableWriter final : public ResultWriter {
 public:
  explicit TableWriter(std::FILE* stream) : stream_(stream) {}
  std::error_code write_batch(const Batch& batch) override {
    return batch.print_table(table_, stream_);
  }

 private:
  std::FILE* const stream_;
  text::TextTable table_;  // refilled by every batch of the statement
};

}  // namespace

std::unique_ptr<ResultWriter> make_result_writer(Format format, std::FILE* stream) {
  switch (format) {
    case Format::kTable:
      return std::make_unique<TableWriter>(stream);
    case Format::kCsv:
      return make_delimited_writer(stream, ',');
    case Format::kTsv:
      return make_delimited_writer(stream, '\t');
    case Format::kJsonl:
      return make_json_lines_writer(stream);
    case Format::kVertical:
      return make_vertical_writer(stream);
  }
  return std::make_unique<TableWriter>(stream);
}

}  // namespace zembrova::output
