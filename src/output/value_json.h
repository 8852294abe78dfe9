#pragma once
// JSON forms of result values, the same for a value whichever result form carried it:
//
//   no value                null
//   booleans                true, false
//   integers                numbers with all their digits (also beyond 2^53)
//   floats                  shortest round-trip numbers ("1.5", "3.0", "1e16");
//                           NaN and infinities as the strings "NaN", "Infinity", "-Infinity"
//   texts                   strings; ill-formed UTF-8 replaced by U+FFFD
//   lists, typed arrays     arrays
//   vertex key              {"id": 7 or "text id", "label": "person"}
//   vertex                  {"vid": <vertex key>, "properties": [...]}
//   edge key                {"src": <vertex key>, "dst": <vertex key>, "label": "knows",
//                            "rank": 0}
//   edge                    {"eid": <edge key>, "properties": [...]}
//   path                    {"start": <vertex key>, "steps": [{"edge": <edge key>,
//                                                              "vertex": <vertex key>}, ...]}
//   path with properties    {"path": <path>, "properties": [...]}
//   schema values           protobuf's JSON mapping (field names as declared, all fields)
//   time values, decimals,  strings holding their table cell texts
//   UUIDs, blobs
//   JSON values             the document itself, numbers written as they arrived
//
// A label the label row does not give is null; an absent element of a protocol value is null.

#include <string>

#include "common.pb.h"
#include "protocol/result_view.h"
#include "value/data_set.h"
#include "value/value.h"

namespace zembrova::output {

// Appends the JSON form of a protocol value.
void append_json(std::string& out, const common::ValueMsg& value);
// append_json of the same scalar as a message, written straight from what was read of its bytes.
void append_json(std::string& out, const protocol::ScalarValue& value);
// Appends the JSON form of a MessagePack result value; type ids are named by `labels`.
void append_json(std::string& out, const value::Value& value, const value::LabelMap& labels);

// Appends the bytes as a JSON string: quotes, escapes for '"', '\' and control characters,
// ill-formed UTF-8 replaced by U+FFFD.
void append_json_string(std::string& out, std::string_view bytes);

}  // namespace zembrova::output
