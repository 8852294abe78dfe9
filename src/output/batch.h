#pragma once
// One result batch as the result writers read it, whichever form carried it: the column names,
// and per row its cells, each given as its table cell text or as JSON.

#include <cstddef>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

#include "output/cell_text.h"
#include "output/value_walk.h"
#include "protocol/result_view.h"
#include "text/text_table.h"
#include "value/data_set.h"

namespace zembrova::output {

class Batch {
 public:
  virtual ~Batch() = default;

  virtual std::size_t column_count() const = 0;
  virtual std::string_view column_name(std::size_t column) const = 0;
  virtual std::size_t row_count() const = 0;
  // The number of cells of a row (not checked against the column count).
  virtual std::size_t cell_count(std::size_t row) const = 0;
  // Appends the text the cell shows in the table.
  virtual void append_text(std::size_t row, std::size_t cell, std::string& out) const = 0;
  // Appends the cell's value as JSON (output/value_json.h).
  virtual void append_json(std::size_t row, std::size_t cell, std::string& out) const = 0;
  // The cell's value itself (output/value_walk.h), for the writers that read graph elements out
  // of it. Valid until the next cell of the same column is read.
  virtual CellValue value(std::size_t row, std::size_t cell) const = 0;
  // Prints the batch as the console's text table, with its column names as title, to `stream`.
  // The table is emptied and filled with the batch, keeping its buffers for the next one.
  virtual std::error_code print_table(text::TextTable& table, std::FILE* stream) const = 0;
};

// A batch of the protocol form, read in place from its response.
class ProtocolBatch final : public Batch {
 public:
  explicit ProtocolBatch(const protocol::DataSetView& data) : data_(data) {}

  // Inline: the table fills (output/result_table.cc) call them per cell on the final class.
  std::size_t column_count() const override { return data_.column_count(); }
  std::string_view column_name(std::size_t column) const override {
    return data_.column_name(column);
  }
  std::size_t row_count() const override { return data_.row_count(); }
  std::size_t cell_count(std::size_t row) const override { return data_.cell_count(row); }
  // Inline too, for the table fill: a scalar, the usual cell, is written from its bytes rather
  // than set on a message first.
  void append_text(std::size_t row, std::size_t cell, std::string& out) const override {
    if (protocol::ScalarValue scalar; protocol::read_scalar(data_.cell(row, cell), scalar)) {
      append_value_text(out, scalar);
    } else {
      append_value_text(out, this->cell(row, cell));
    }
  }
  void append_json(std::size_t row, std::size_t cell, std::string& out) const override;
  CellValue value(std::size_t row, std::size_t cell) const override;
  std::error_code print_table(text::TextTable& table, std::FILE* stream) const override;

 private:
  const common::ValueMsg& cell(std::size_t row, std::size_t cell) const;

  const protocol::DataSetView& data_;
  mutable protocol::CellReader cells_;  // reused from cell to cell
};

// A batch of the MessagePack form, its label row already taken; cells use the labelled texts.
class RecordBatch final : public Batch {
 public:
  RecordBatch(const value::DataSet& data, const value::LabelMap& labels)
      : data_(data), labels_(labels) {}

  // Inline, as in ProtocolBatch.
  std::size_t column_count() const override { return data_.column_names.size(); }
  std::string_view column_name(std::size_t column) const override {
    return data_.column_names[column];
  }
  std::size_t row_count() const override { return data_.rows.size(); }
  std::size_t cell_count(std::size_t row) const override { return data_.rows[row].data.size(); }
  void append_text(std::size_t row, std::size_t cell, std::string& out) const override {
    append_with_label(out, data_.rows[row].data[cell], labels_);
  }
  void append_json(std::size_t row, std::size_t cell, std::string& out) const override;
  CellValue value(std::size_t row, std::size_t cell) const override;
  std::error_code print_table(text::TextTable& table, std::FILE* stream) const override;

 private:
  const value::DataSet& data_;
  const value::LabelMap& labels_;
};

}  // namespace zembrova::output
