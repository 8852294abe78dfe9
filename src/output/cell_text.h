#pragma once
// The texts that table cells (and the other text formats) show for result values, written once
// for both result forms over the value walk (output/value_walk.h). The forms spell some kinds
// differently; what differs is the table of TextRules in cell_text.cc, one column per form and
// flavour:
//
//   protocol values      "None" for no value; lists without brackets; keys "id: .., label: ..";
//                        "rank: "; texts checked for UTF-8 (U+FFFD for what is not); schema
//                        values in the structured text form
//   MessagePack, cell    the labelled text: "null" for None and schema values; lists
//   (labelled)           bracketed ("[1, [2, 3]]"); type ids named by the label row ("label:
//                        <name>", "None" when it does not name them); "_rank: "; a path
//                        wrapped as "Path: [\n    Vertex ...\n]"; path properties quoted; an
//                        inline blob's bytes as (lossy) UTF-8
//   MessagePack, plain   the text of values nested in elements: lists without brackets; keys
//                        "id: 7, partition_id: 0, type_id: 3"; "type_id: 4, _rank: 0"; a path as
//                        "    vertex <key>..." without wrapper; every blob "<inplace blob value>"
//
// Values nested in vertices, edges and paths (their properties) use the plain text of their form
// (for protocol values the same as the cell text).

#include <charconv>
#include <string>
#include <vector>

#include "common.pb.h"
#include "output/value_walk.h"
#include "protocol/result_view.h"
#include "value/data_set.h"
#include "value/value.h"

namespace zembrova::output {

// Appends the decimal digits of an integer.
template <typename Int>
void append_int(std::string& out, Int value) {
  char buffer[24];
  const char* end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  // By length: a pair of pointers goes through the string's general replace, three times dearer.
  out.append(buffer, static_cast<std::size_t>(end - buffer));
}

// The cell text of a protocol value, or of a scalar read from its bytes (the same text).
//   value_text(ValueVertex without vid or properties) == "vid: [None], properties: []"
void append_value_text(std::string& out, const common::ValueMsg& value);
void append_value_text(std::string& out, const protocol::ScalarValue& value);
std::string value_text(const common::ValueMsg& value);

// The labelled (cell) text of a MessagePack value.
void append_with_label(std::string& out, const value::Value& value, const value::LabelMap& labels);
std::string fmt_with_label(const value::Value& value, const value::LabelMap& labels);
// The plain text of a MessagePack value ("null" for None, time values in UTC, "1970-01-01
// 00:00:00.000" for Timestamp 0, a time value out of range as the InvalidTimestamp message).
void append_plain_text(std::string& out, const value::Value& value);
std::string to_text(const value::Value& value);

// The text a value shows nested in an element: of graph element properties.
void append_nested_text(std::string& out, const common::ValueMsg& value);
void append_nested_text(std::string& out, RecordCell cell);

// The cell texts of two kinds only the MessagePack form has, which JSON writes as strings: a
// time value of `kind` (Timestamp, Date, Time, DateTime), and a blob (an inline one as its bytes
// in the labelled text, else "<inplace blob value>").
void append_time_text(std::string& out, value::ValueKind kind, std::uint64_t millis);
void append_blob_text(std::string& out, const value::BlobValue& blob, bool labelled);

// The texts of the values joined with ", " without brackets ("" for none): protocol values, and
// the plain texts of MessagePack values.
std::string fmt_value_vec(const google::protobuf::RepeatedPtrField<common::ValueMsg>& values);
std::string fmt_value_vec(const std::vector<value::Value>& values);
// "[", the labelled texts joined with ", ", "]"; "[]" for an empty list.
std::string fmt_value_vec_with_label(const std::vector<value::Value>& values,
                                     const value::LabelMap& labels);

}  // namespace zembrova::output
