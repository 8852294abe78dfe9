#include "output/value_json.h"

#include <google/protobuf/util/json_util.h>

#include <array>
#include <charconv>
#include <cmath>

#include "protocol/structured_text.h"
#include "text/byte_words.h"
#include "text/float_text.h"
#include "text/unicode.h"
#include "value/decimal.h"
#include "value/json_value.h"
#include "value/value_text.h"

namespace zembrova::output {
namespace {

using common::ValueMsg;
using value::Value;
using value::ValueKind;

template <typename Int>
void append_int(std::string& out, Int value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

// The float text of structured values is a valid JSON number for every finite value; JSON has
// no spelling for the others.
template <typename Float>
void append_float(std::string& out, Float value) {
  if (std::isnan(value)) {
    out += "\"NaN\"";
  } else if (std::isinf(value)) {
    out += value > 0 ? "\"Infinity\"" : "\"-Infinity\"";
  } else {
    text::append_structured_float_text(out, value);
  }
}

// Most texts are printable ASCII without quotes or backslashes, to be copied as they are.
bool needs_json_escape(std::string_view bytes) {
  return text::any_word(bytes, 'A', [](std::uint64_t word) {
    return text::any_byte_below(word, 0x20) || text::any_byte_high(word) ||
           text::any_byte_is(word, '"') || text::any_byte_is(word, '\\');
  });
}

void append_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + plain_from, i - plain_from);
    plain_from = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      default:
        out += "\\u00";
        out += kHex[c >> 4];
        out += kHex[c & 0xf];
    }
  }
  out.append(text.data() + plain_from, text.size() - plain_from);
  out += '"';
}

// Writes a schema message in protobuf's JSON mapping, keeping the declared field names and
// writing fields at their default values too, so that every record has the same members.
void append_message(std::string& out, const google::protobuf::Message& message) {
  google::protobuf::util::JsonPrintOptions options;
  options.preserve_proto_field_names = true;
  options.always_print_primitive_fields = true;
  std::string json;
  if (google::protobuf::util::MessageToJsonString(message, &json, options).ok()) {
    out += json;
  } else {
    // Only a message the printer cannot map (it has none) lands here; its text still shows.
    append_json_string(out, protocol::structured_text(message));
  }
}

// Protocol values.

void append_proto(std::string& out, const ValueMsg& value);

void append_proto_list(std::string& out,
                       const google::protobuf::RepeatedPtrField<ValueMsg>& values) {
  out += '[';
  for (int i = 0; i < values.size(); ++i) {
    if (i > 0) out += ',';
    append_proto(out, values.Get(i));
  }
  out += ']';
}

void append_vid(std::string& out, bool present, const common::VidMsg& vid) {
  if (!present) {
    out += "null";
    return;
  }
  out += "{\"id\":";
  if (vid.has_id_str()) {
    append_json_string(out, vid.id_str());
  } else if (vid.has_id_int()) {
    append_int(out, vid.id_int());
  } else {
    out += "null";
  }
  out += ",\"label\":";
  append_json_string(out, vid.label());
  out += '}';
}

void append_eid(std::string& out, bool present, const common::EidMsg& eid) {
  if (!present) {
    out += "null";
    return;
  }
  out += "{\"src\":";
  append_vid(out, eid.has_src_vid(), eid.src_vid());
  out += ",\"dst\":";
  append_vid(out, eid.has_dst_vid(), eid.dst_vid());
  out += ",\"label\":";
  append_json_string(out, eid.label());
  out += ",\"rank\":";
  append_int(out, eid.rank());
  out += '}';
}

void append_path(std::string& out, bool present, const common::PathMsg& path) {
  if (!present) {
    out += "null";
    return;
  }
  out += "{\"start\":";
  append_vid(out, path.has_src_vid(), path.src_vid());
  out += ",\"steps\":[";
  for (int i = 0; i < path.sub_paths_size(); ++i) {
    const common::SubPathMsg& step = path.sub_paths(i);
    if (i > 0) out += ',';
    out += "{\"edge\":";
    append_eid(out, step.has_eid(), step.eid());
    out += ",\"vertex\":";
    append_vid(out, step.has_dst_vid(), step.dst_vid());
    out += '}';
  }
  out += "]}";
}

void append_proto(std::string& out, const ValueMsg& value) {
  switch (value.object_case()) {
    case ValueMsg::OBJECT_NOT_SET:
      out += "null";
      return;
    case ValueMsg::kValueBool:
      out += value.valuebool() ? "true" : "false";
      return;
    case ValueMsg::kValueStr:
      return append_json_string(out, value.valuestr());
    case ValueMsg::kValueFloat:
      return append_float(out, value.valuefloat());
    case ValueMsg::kValueDouble:
      return append_float(out, value.valuedouble());
    case ValueMsg::kValueI32:
      return append_int(out, value.valuei32());
    case ValueMsg::kValueI64:
      return append_int(out, value.valuei64());
    case ValueMsg::kValueU64:
      return append_int(out, value.valueu64());
    case ValueMsg::kValueU32:
      return append_int(out, value.valueu32());
    case ValueMsg::kValueArray:
      return append_proto_list(out, value.valuearray().value());
    case ValueMsg::kValueVid:
      return append_vid(out, true, value.valuevid());
    case ValueMsg::kValueVertex:
      out += "{\"vid\":";
      append_vid(out, value.valuevertex().has_vid(), value.valuevertex().vid());
      out += ",\"properties\":";
      append_proto_list(out, value.valuevertex().properties());
      out += '}';
      return;
    case ValueMsg::kValueEdge:
      out += "{\"eid\":";
      append_eid(out, value.valueedge().has_eid(), value.valueedge().eid());
      out += ",\"properties\":";
      append_proto_list(out, value.valueedge().properties());
      out += '}';
      return;
    case ValueMsg::kValueEid:
      return append_eid(out, true, value.valueeid());
    case ValueMsg::kValuePath:
      return append_path(out, true, value.valuepath());
    case ValueMsg::kValuePathWithProperty: {
      const common::PathWithProMsg& with_properties = value.valuepathwithproperty();
      out += "{\"path\":";
      append_path(out, with_properties.has_path(), with_properties.path());
      out += ",\"properties\":";
      append_proto_list(out, with_properties.properties());
      out += '}';
      return;
    }
    case ValueMsg::kValueGraphSchema:
      return append_message(out, value.valuegraphschema());
    case ValueMsg::kValueVertexSchema:
      return append_message(out, value.valuevertexschema());
    case ValueMsg::kValueEdgeSchema:
      return append_message(out, value.valueedgeschema());
    case ValueMsg::kValueIndexSchema:
      return append_message(out, value.valueindexschema());
    case ValueMsg::kValueVertexTypePair:
      return append_message(out, value.valuevertextypepair());
  }
}

// MessagePack result values.

class RecordJson {
 public:
  RecordJson(std::string& out, const value::LabelMap& labels) : out_(out), labels_(labels) {}

  void value(const Value& v);

 private:
  void list(const std::vector<Value>& values) {
    out_ += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out_ += ',';
      value(values[i]);
    }
    out_ += ']';
  }
  template <typename T>
  void array(const std::vector<T>& values) {
    out_ += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out_ += ',';
      if constexpr (std::is_floating_point_v<T>) {
        append_float(out_, values[i]);
      } else if constexpr (std::is_integral_v<T>) {
        append_int(out_, values[i]);
      } else {
        append_json_string(out_, values[i]);
      }
    }
    out_ += ']';
  }
  void label(std::uint32_t type_id) {
    const auto found = labels_.find(type_id);
    if (found == labels_.end()) {
      out_ += "null";
    } else {
      append_json_string(out_, found->second);
    }
  }
  void key(const value::VertexKey& key) {
    out_ += "{\"id\":";
    if (key.id.index() == 0) {
      append_int(out_, std::get<0>(key.id));
    } else {
      append_json_string(out_, *std::get<1>(key.id));
    }
    out_ += ",\"label\":";
    label(key.type_id);
    out_ += '}';
  }
  void key(const value::EdgeKey& key) {
    out_ += "{\"src\":";
    this->key(key.src_vertex_key);
    out_ += ",\"dst\":";
    this->key(key.dst_vertex_key);
    out_ += ",\"label\":";
    label(key.type_id);
    out_ += ",\"rank\":";
    append_int(out_, key.rank);
    out_ += '}';
  }
  void path(const value::Path& path) {
    out_ += "{\"start\":";
    key(path.source_vertex_id);
    out_ += ",\"steps\":[";
    for (std::size_t i = 0; i < path.sub_paths.size(); ++i) {
      if (i > 0) out_ += ',';
      out_ += "{\"edge\":";
      key(path.sub_paths[i].eid);
      out_ += ",\"vertex\":";
      key(path.sub_paths[i].dst_vid);
      out_ += '}';
    }
    out_ += "]}";
  }
  template <typename Element>
  void with_properties(std::string_view name, const Element& element,
                       const std::vector<Value>& properties) {
    out_ += "{\"";
    out_ += name;
    out_ += "\":";
    element();
    out_ += ",\"properties\":";
    list(properties);
    out_ += '}';
  }
  // The value's table cell text as a string. Written in its place and quoted there; only a
  // text that needs escaping is taken out and written again.
  void cell_text(const Value& v) {
    out_ += '"';
    const std::size_t start = out_.size();
    value::append_with_label(out_, v, labels_);
    const std::string_view written = std::string_view(out_).substr(start);
    if (!needs_json_escape(written)) {
      out_ += '"';
      return;
    }
    const std::string text(written);
    out_.resize(start - 1);
    append_json_string(out_, text);
  }

  std::string& out_;
  const value::LabelMap& labels_;
};

void RecordJson::value(const Value& v) {
  switch (v.kind()) {
    case ValueKind::None:
      out_ += "null";
      return;
    case ValueKind::Byte:
      return append_int(out_, v.get<ValueKind::Byte>());
    case ValueKind::Boolean:
      out_ += v.get<ValueKind::Boolean>() ? "true" : "false";
      return;
    case ValueKind::Int64:
      return append_int(out_, v.get<ValueKind::Int64>());
    case ValueKind::Int32:
      return append_int(out_, v.get<ValueKind::Int32>());
    case ValueKind::UInt64:
      return append_int(out_, v.get<ValueKind::UInt64>());
    case ValueKind::UInt32:
      return append_int(out_, v.get<ValueKind::UInt32>());
    case ValueKind::Float:
      return append_float(out_, v.get<ValueKind::Float>());
    case ValueKind::Double:
      return append_float(out_, v.get<ValueKind::Double>());
    case ValueKind::String:
      return append_json_string(out_, v.get<ValueKind::String>());
    case ValueKind::Text:
      return append_json_string(out_, v.get<ValueKind::Text>());
    case ValueKind::Vector:
      return list(v.get<ValueKind::Vector>());
    case ValueKind::VertexKey:
      return key(v.get<ValueKind::VertexKey>());
    case ValueKind::Vertex: {
      const value::Vertex& vertex = v.get<ValueKind::Vertex>();
      return with_properties(
          "vid", [&] { key(vertex.vid); }, vertex.properties);
    }
    case ValueKind::EdgeKey:
      return key(v.get<ValueKind::EdgeKey>());
    case ValueKind::Edge: {
      const value::Edge& edge = v.get<ValueKind::Edge>();
      return with_properties(
          "eid", [&] { key(edge.edge_id); }, edge.properties);
    }
    case ValueKind::Path:
      return path(v.get<ValueKind::Path>());
    case ValueKind::PathWithProperty: {
      const value::PathWithProperty& with = v.get<ValueKind::PathWithProperty>();
      return with_properties(
          "path", [&] { path(with.path); }, with.properties);
    }
    case ValueKind::Uuid:
    case ValueKind::Blob:
    case ValueKind::Timestamp:
    case ValueKind::Date:
    case ValueKind::Time:
    case ValueKind::DateTime:
    case ValueKind::BigDecimal:
      return cell_text(v);
    case ValueKind::Json:
      return v.get<ValueKind::Json>().append_exact_text(out_);
    case ValueKind::ArrayF32:
      return array(v.get<ValueKind::ArrayF32>().vals);
    case ValueKind::ArrayInt32:
      return array(v.get<ValueKind::ArrayInt32>().vals);
    case ValueKind::ArrayInt64:
      return array(v.get<ValueKind::ArrayInt64>().vals);
    case ValueKind::ArrayString:
      return array(v.get<ValueKind::ArrayString>().values);
    case ValueKind::GraphSchema:
      return append_message(out_, v.get<ValueKind::GraphSchema>());
    case ValueKind::VertexSchema:
      return append_message(out_, v.get<ValueKind::VertexSchema>());
    case ValueKind::EdgeSchema:
      return append_message(out_, v.get<ValueKind::EdgeSchema>());
    case ValueKind::IndexSchema:
      return append_message(out_, v.get<ValueKind::IndexSchema>());
    case ValueKind::VertexTypePair:
      return append_message(out_, v.get<ValueKind::VertexTypePair>());
  }
}

}  // namespace

void append_json(std::string& out, const ValueMsg& value) { append_proto(out, value); }

void append_scalar_json(std::string& out, const protocol::ScalarValue& value) {
  switch (value.variant) {
    case ValueMsg::kValueBool:
      out += value.boolean() ? "true" : "false";
      return;
    case ValueMsg::kValueStr:
      return append_json_string(out, value.bytes);
    case ValueMsg::kValueFloat:
      return append_float(out, value.float32());
    case ValueMsg::kValueDouble:
      return append_float(out, value.float64());
    case ValueMsg::kValueI32:
      return append_int(out, value.int32());
    case ValueMsg::kValueI64:
      return append_int(out, value.int64());
    case ValueMsg::kValueU64:
      return append_int(out, value.number);
    case ValueMsg::kValueU32:
      return append_int(out, value.uint32());
    default:
      return;
  }
}

void append_json(std::string& out, const Value& value, const value::LabelMap& labels) {
  RecordJson(out, labels).value(value);
}

void append_json_string(std::string& out, std::string_view bytes) {
  if (!needs_json_escape(bytes)) {
    out += '"';
    out += bytes;
    out += '"';
  } else if (text::is_utf8(bytes)) {
    append_escaped(out, bytes);
  } else {
    append_escaped(out, text::lossy_utf8(bytes));
  }
}

}  // namespace zembrova::output
