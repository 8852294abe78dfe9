#pragma once
// A result batch of texts alone, for what reads batches through their texts (the completion
// learner): column names, and rows of cell texts.

#include <string>
#include <string_view>
#include <vector>

#include "output/batch.h"

namespace zembrova::testing {

class TextBatch final : public output::Batch {
 public:
  TextBatch(std::vector<std::string> columns, std::vector<std::vector<std::string>> rows)
      : columns_(std::move(columns)), rows_(std::move(rows)) {}

  std::size_t column_count() const override { return columns_.size(); }
  std::string_view column_name(std::size_t column) const override { return columns_[column]; }
  std::size_t row_count() const override { return rows_.size(); }
  std::size_t cell_count(std::size_t row) const override { return rows_[row].size(); }
  void append_text(std::size_t row, std::size_t cell, std::string& out) const override {
    out += rows_[row][cell];
  }
  void append_json(std::size_t, std::size_t, std::string&) const override {}
  output::CellValue value(std::size_t, std::size_t) const override { return {}; }
  std::error_code print_table(text::TextTable&, std::FILE*) const override { return {}; }

 private:
  std::vector<std::string> columns_;
  std::vector<std::vector<std::string>> rows_;
};

}  // namespace zembrova::testing
