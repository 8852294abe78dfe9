// jsonl: one JSON object per row, keyed by the column names (output/json_keys.h).

#include <algorithm>
#include <string>
#include <vector>

#include "output/format_writers.h"
#include "output/json_keys.h"
#include "output/text_sink.h"
#include "output/value_json.h"
#include "text/control_chars.h"

namespace zembrova::output {
namespace {

class JsonLinesWriter final : public ResultWriter {
 public:
  JsonLinesWriter(std::FILE* stream, text::Controls controls)
      : sink_(stream), controls_(controls) {}

  std::error_code write_batch(const Batch& batch) override {
    // The keys serve every batch of the statement that has the same column names.
    if (!same_columns(batch)) {
      columns_.assign(batch.column_count(), {});
      for (std::size_t c = 0; c < batch.column_count(); ++c) {
        columns_[c].assign(batch.column_name(c));
      }
      keys_.clear();
    }
    std::string& out = sink_.text();
    for (std::size_t r = 0; r < batch.row_count(); ++r) {
      const std::size_t cells = batch.cell_count(r);
      if (cells > keys_.size()) name_keys(cells);
      const std::size_t row_start = out.size();
      out += '{';
      for (std::size_t c = 0; c < cells; ++c) {
        if (c > 0) out += ',';
        out += keys_[c];
        batch.append_json(r, c, out);
      }
      out += "}\n";
      if (controls_ == text::Controls::kVisible) text::make_json_visible(out, row_start);
      if (!sink_.row_done()) break;
    }
    return sink_.finish();
  }

 private:
  bool same_columns(const Batch& batch) const {
    if (batch.column_count() != columns_.size()) return false;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (batch.column_name(c) != columns_[c]) return false;
    }
    return true;
  }

  // Keys the first `cells` cells (at least the named columns), each as a JSON string followed
  // by ':'. Cells beyond the named columns are named by their position.
  void name_keys(std::size_t cells) {
    std::vector<std::string> names = columns_;
    for (std::size_t c = names.size(); c < cells; ++c) names.push_back(std::to_string(c + 1));
    std::vector<std::string> keys = unique_keys(names).keys;
    keys_.resize(keys.size());
    for (std::size_t c = 0; c < keys.size(); ++c) {
      keys_[c].clear();
      append_json_string(keys_[c], keys[c]);
      keys_[c] += ':';
    }
  }

  TextSink sink_;
  text::Controls controls_;
  std::vector<std::string> columns_;  // the column names the keys were made from
  std::vector<std::string> keys_;
};

}  // namespace

std::unique_ptr<ResultWriter> make_json_lines_writer(std::FILE* stream, text::Controls controls) {
  return std::make_unique<JsonLinesWriter>(stream, controls);
}

}  // namespace zembrova::output
