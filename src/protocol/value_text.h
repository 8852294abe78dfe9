#pragma once
// Text forms of protocol values: what a table cell shows for a ValueMsg and the element messages
// inside it.

#include <string>

#include "common.pb.h"
#include "protocol/result_view.h"

namespace zembrova::protocol {

// The cell text of a value: "None" when no variant is set; scalars as plain text (floats in the
// float text form, ValueStr as its text, ill-formed UTF-8 shown as U+FFFD); arrays joined with ", "
// without brackets; vertices, edges and paths in their element forms; schema values in the
// structured text form.
//   value_text(ValueVertex without vid or properties) == "vid: [None], properties: []"
std::string value_text(const common::ValueMsg& value);
// value_text appended to out.
void append_value_text(std::string& out, const common::ValueMsg& value);

// The text value_text gives the same scalar as a message.
void append_scalar_text(std::string& out, const ScalarValue& value);

// The values' texts separated by ", "; "" for none.
std::string fmt_value_vec(const google::protobuf::RepeatedPtrField<common::ValueMsg>& values);

// "id: " + id_str (when present, even empty), else id_int, else "None"; then ", label: " + label.
std::string vid_text(const common::VidMsg& vid);

// "src: [<vid>], dest: [<vid>], label: <label>, rank: <rank>"; an absent vid is "None".
std::string eid_text(const common::EidMsg& eid);

// "    Vertex <src_vid>", then per step "\n->  Edge   <eid>\n->  Vertex <dst_vid>"; absent parts
// are "None".
std::string path_text(const common::PathMsg& path);

}  // namespace zembrova::protocol
