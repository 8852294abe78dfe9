#pragma once
// DataSet: one batch of a statement's result in the MessagePack form: named columns and rows of
// values. Decoded by new_from_rmp_msg, printed by output::printstd (output/result_table.h).

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "error/error_code.h"
#include "value/value.h"

namespace zembrova::value {

// Type id (of a vertex or edge type) to label name, for the labelled texts. Filled per statement
// from the result's label row; an id that is not in the map is shown as "None".
using LabelMap = std::unordered_map<std::uint32_t, std::string>;

struct Row {
  std::vector<Value> data;  // one value per column, in column order (not checked)
  std::int32_t count = 0;   // carried, never interpreted
  friend bool operator==(const Row&, const Row&) = default;
};

// The value lists of the rows of a batch no longer needed, for the next batch's rows to be read
// over (their values' storage is reused where the kinds match).
using SpareRows = std::vector<std::vector<Value>>;

struct DataSet {
  std::vector<std::string> column_names;
  std::vector<Row> rows;

  // Decodes the one MessagePack value at the start of bytes (later bytes are ignored) as a
  // DataSet. Any malformed or unexpected input fails with DecodeFail, whose message starts with
  // "invalid MessagePack result: " and describes the condition and where it was found.
  static Result<DataSet> new_from_rmp_msg(std::string_view bytes);
  // new_from_rmp_msg, the rows being read over the value lists in spare_rows (see recycle_rows)
  // before allocating their own: a batch is tens of thousands of rows, each a list of values of
  // its own, and a text read over a text keeps its storage. The lists not taken are freed.
  static Result<DataSet> new_from_rmp_msg(std::string_view bytes, SpareRows& spare_rows);
  // Empties the data set, moving its rows' value lists to spare_rows.
  void recycle_rows(SpareRows& spare_rows);

  friend bool operator==(const DataSet&, const DataSet&) = default;
};

}  // namespace zembrova::value
