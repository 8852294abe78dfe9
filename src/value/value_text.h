#pragma once
// Text forms of values and graph elements, in two flavours: the plain text, and the labelled
// text in which vertex and edge type ids are replaced by label names from a LabelMap. Table
// cells use the labelled text; values nested inside elements use the plain text.

#include <string>
#include <vector>

#include "value/data_set.h"
#include "value/value.h"

namespace zembrova::value {

// Plain text: "null" for None and schema values, numbers in decimal, floats in the shortest
// round-trip positional form, texts unquoted, a Vector as fmt_value_vec of its elements, time
// values in UTC ("1970-01-01 00:00:00.000" for Timestamp 0), Json compact, decimals in plain
// notation. A time value out of range gives the InvalidTimestamp message ("invalid timestamp ...").
std::string to_text(const Value& value);
void append_text(std::string& out, const Value& value);

// Labelled text: a Vector is bracketed ("[1, [2, 3]]"), graph elements use their labelled
// texts, an inline blob shows its bytes as (lossy) UTF-8; everything else as to_text.
std::string fmt_with_label(const Value& value, const LabelMap& labels);
void append_with_label(std::string& out, const Value& value, const LabelMap& labels);

// The plain texts joined with ", ", no brackets; "" for an empty list.
std::string fmt_value_vec(const std::vector<Value>& values);
// "[", the labelled texts joined with ", ", "]"; "[]" for an empty list.
std::string fmt_value_vec_with_label(const std::vector<Value>& values, const LabelMap& labels);

// Plain element texts:
//   VertexKey  "id: 7, partition_id: 0, type_id: 3"
//   Vertex     "vid: [<vertex key>], properties: [<fmt_value_vec>]"
//   EdgeKey    "src: [<key>], dest: [<key>], type_id: 4, _rank: 0"
//   Edge       "eid: [<edge key>], properties: [<fmt_value_vec>]"
//   Path       "    vertex <key>" then per step "\n->  Edge   <edge key>\n->  Vertex <key>"
//   PathWithProperty  "PathWithProperty: [\npath: [\n<path>\n], \n properties: " then the
//              quoted fmt_value_vec of the properties, then "\n]"
std::string to_text(const VertexKey& key);
std::string to_text(const Vertex& vertex);
std::string to_text(const EdgeKey& key);
std::string to_text(const Edge& edge);
std::string to_text(const Path& path);
std::string to_text(const PathWithProperty& path);

// Labelled element texts: type ids become "label: <name>" ("None" when not in the map), a path
// is wrapped as "Path: [\n    Vertex <key>...\n]". Properties keep their plain texts.
std::string fmt_with_label(const VertexKey& key, const LabelMap& labels);
std::string fmt_with_label(const Vertex& vertex, const LabelMap& labels);
std::string fmt_with_label(const EdgeKey& key, const LabelMap& labels);
std::string fmt_with_label(const Edge& edge, const LabelMap& labels);
std::string fmt_with_label(const Path& path, const LabelMap& labels);
std::string fmt_with_label(const PathWithProperty& path, const LabelMap& labels);

// The 36-character lower-case form, e.g. "67e55044-10b1-426f-9247-bb680e5fe0c8".
std::string uuid_text(const UuidValue& uuid);

}  // namespace zembrova::value
