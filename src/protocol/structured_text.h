#pragma once
// The structured text form in which schema values are shown: a message is its name and "{",
// one "field: value," line per field in declaration order, and "}", each nesting level indented
// four spaces deeper:
//
//   GraphMsg {
//       graph_id: 3,
//       graph_name: "g",
//       ...
//   }
//
// Absent optional and message fields are "None", present ones "Some(\n    <value>,\n)"; lists
// are "[]" or "[\n    <item>,\n]"; strings are quoted with text::debug_quote; bytes are a list
// of byte values; floats use text::structured_float_text; a oneof is written as one field named
// after the oneof holding "None" or "Some(\n    Variant(\n        <payload>,\n    ),\n)".

#include <google/protobuf/message.h>

#include <string>

namespace zembrova::protocol {

// The structured text form of any message; multi-line, without a final line feed.
std::string structured_text(const google::protobuf::Message& message);

}  // namespace zembrova::protocol
