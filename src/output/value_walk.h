#pragma once
// One walk over a result value, whichever result form carried it: a protocol message (ValueMsg,
// or a scalar read straight from its bytes) or a MessagePack value with the labels that name its
// type ids. The walk tells a visitor what it meets with the same calls for both forms, and every
// job on values (cell texts, JSON, graph gathering) is written once as a visitor:
//
//   none()                           no value (a protocol value without a variant, None)
//   boolean(bool)
//   integer(I)                       any integer type; floating(F): float or double
//   text(bytes)                      a text (protocol bytes may hold anything but UTF-8)
//   list(L)                          a list; L::size() and L::item(i) give its elements
//   vertex_key(const KeyView&)
//   edge_key(const EdgeKeyView&)
//   vertex(const KeyView*, L)        the key (nullptr: absent) and the properties
//   edge(const EdgeKeyView*, L)
//   path(const P&)                   P::start(), P::step_count(), P::step_edge(i), step_vertex(i)
//   path_with_properties(const P*, L)
//   schema(const M&)                 a schema message (common::GraphMsg, VertexSchemaMsg, ...)
//
// and, for the kinds only the MessagePack form has: uuid, blob, time (kind and milliseconds),
// json, decimal, number_array(const std::vector<T>&), string_array. The visitor is a template
// parameter, so a cell costs one switch on its kind and no virtual call.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "common.pb.h"
#include "protocol/result_view.h"
#include "value/data_set.h"
#include "value/value.h"

namespace zembrova::output {

// The scalar calls of a visitor that looks only at lists, graph elements and schemas: a visitor
// derives from it and passes over every scalar.
struct PassOverScalars {
  void none() {}
  void boolean(bool) {}
  template <typename Int>
  void integer(Int) {}
  template <typename Float>
  void floating(Float) {}
  void text(std::string_view) {}
  void uuid(const value::UuidValue&) {}
  void blob(const value::BlobValue&) {}
  void time(value::ValueKind, std::uint64_t) {}
  void json(const value::JsonValue&) {}
  void decimal(const value::BigDecimalValue&) {}
  template <typename T>
  void number_array(const std::vector<T>&) {}
  void string_array(const std::vector<std::string>&) {}
};

// The two result forms.
enum class Form : std::uint8_t { kProtocol, kRecord };

// A MessagePack value with the labels that name its type ids.
struct RecordCell {
  const value::Value& value;
  const value::LabelMap& labels;
};

// A vertex key of either form.
struct KeyView {
  enum class Id : std::uint8_t {
    kNone,  // a protocol vid with neither id
    kNumber,
    kText,
  };
  Id id = Id::kNone;
  std::int64_t number = 0;
  std::string_view text{};
  std::string_view label{};
  bool named = true;  // false: a type id the label row does not name
  // MessagePack keys only, shown in their plain text.
  std::uint32_t type_id = 0;
  std::uint16_t partition_id = 0;
};

struct EdgeKeyView {
  KeyView src;
  KeyView dst;
  bool has_src = true;  // false: absent from the protocol message
  bool has_dst = true;
  std::string_view label{};
  bool named = true;
  std::uint32_t type_id = 0;  // MessagePack keys only
  std::int64_t rank = 0;
};

// Protocol elements.

inline KeyView key_view(const common::VidMsg& vid) {
  KeyView key{.label = vid.label()};
  if (vid.has_id_str()) {
    key.id = KeyView::Id::kText;
    key.text = vid.id_str();
  } else if (vid.has_id_int()) {
    key.id = KeyView::Id::kNumber;
    key.number = vid.id_int();
  }
  return key;
}

inline EdgeKeyView key_view(const common::EidMsg& eid) {
  return {.src = key_view(eid.src_vid()),
          .dst = key_view(eid.dst_vid()),
          .has_src = eid.has_src_vid(),
          .has_dst = eid.has_dst_vid(),
          .label = eid.label(),
          .rank = eid.rank()};
}

struct ProtocolList {
  const google::protobuf::RepeatedPtrField<common::ValueMsg>& values;
  static constexpr Form kForm = Form::kProtocol;
  std::size_t size() const { return static_cast<std::size_t>(values.size()); }
  const common::ValueMsg& item(std::size_t i) const { return values.Get(static_cast<int>(i)); }
};

struct ProtocolPath {
  const common::PathMsg& path;
  // Each returns false for an element absent from the message.
  bool start(KeyView& key) const { return read(path.has_src_vid(), path.src_vid(), key); }
  std::size_t step_count() const { return static_cast<std::size_t>(path.sub_paths_size()); }
  bool step_edge(std::size_t i, EdgeKeyView& key) const {
    const common::SubPathMsg& step = path.sub_paths(static_cast<int>(i));
    if (!step.has_eid()) return false;
    key = key_view(step.eid());
    return true;
  }
  bool step_vertex(std::size_t i, KeyView& key) const {
    const common::SubPathMsg& step = path.sub_paths(static_cast<int>(i));
    return read(step.has_dst_vid(), step.dst_vid(), key);
  }

 private:
  static bool read(bool present, const common::VidMsg& vid, KeyView& key) {
    if (present) key = key_view(vid);
    return present;
  }
};

template <typename Visitor>
void walk(const protocol::ScalarValue& value, Visitor& visitor) {
  using common::ValueMsg;
  switch (value.variant) {
    case ValueMsg::kValueBool:
      return visitor.boolean(value.boolean());
    case ValueMsg::kValueStr:
      return visitor.text(value.bytes);
    case ValueMsg::kValueFloat:
      return visitor.floating(value.float32());
    case ValueMsg::kValueDouble:
      return visitor.floating(value.float64());
    case ValueMsg::kValueI32:
      return visitor.integer(value.int32());
    case ValueMsg::kValueI64:
      return visitor.integer(value.int64());
    case ValueMsg::kValueU64:
      return visitor.integer(value.number);
    case ValueMsg::kValueU32:
      return visitor.integer(value.uint32());
    default:
      return;
  }
}

template <typename Visitor>
void walk(const common::ValueMsg& value, Visitor& visitor) {
  using common::ValueMsg;
  switch (value.object_case()) {
    case ValueMsg::OBJECT_NOT_SET:
      return visitor.none();
    case ValueMsg::kValueBool:
      return visitor.boolean(value.valuebool());
    case ValueMsg::kValueStr:
      return visitor.text(value.valuestr());
    case ValueMsg::kValueFloat:
      return visitor.floating(value.valuefloat());
    case ValueMsg::kValueDouble:
      return visitor.floating(value.valuedouble());
    case ValueMsg::kValueI32:
      return visitor.integer(value.valuei32());
    case ValueMsg::kValueI64:
      return visitor.integer(value.valuei64());
    case ValueMsg::kValueU64:
      return visitor.integer(value.valueu64());
    case ValueMsg::kValueU32:
      return visitor.integer(value.valueu32());
    case ValueMsg::kValueArray:
      return visitor.list(ProtocolList{value.valuearray().value()});
    case ValueMsg::kValueVid:
      return visitor.vertex_key(key_view(value.valuevid()));
    case ValueMsg::kValueVertex: {
      const common::VertexMsg& vertex = value.valuevertex();
      const KeyView key = key_view(vertex.vid());
      return visitor.vertex(vertex.has_vid() ? &key : nullptr, ProtocolList{vertex.properties()});
    }
    case ValueMsg::kValueEdge: {
      const common::EdgeMsg& edge = value.valueedge();
      const EdgeKeyView key = key_view(edge.eid());
      return visitor.edge(edge.has_eid() ? &key : nullptr, ProtocolList{edge.properties()});
    }
    case ValueMsg::kValueEid:
      return visitor.edge_key(key_view(value.valueeid()));
    case ValueMsg::kValuePath:
      return visitor.path(ProtocolPath{value.valuepath()});
    case ValueMsg::kValuePathWithProperty: {
      const common::PathWithProMsg& with = value.valuepathwithproperty();
      const ProtocolPath path{with.path()};
      return visitor.path_with_properties(with.has_path() ? &path : nullptr,
                                          ProtocolList{with.properties()});
    }
    case ValueMsg::kValueGraphSchema:
      return visitor.schema(value.valuegraphschema());
    case ValueMsg::kValueVertexSchema:
      return visitor.schema(value.valuevertexschema());
    case ValueMsg::kValueEdgeSchema:
      return visitor.schema(value.valueedgeschema());
    case ValueMsg::kValueIndexSchema:
      return visitor.schema(value.valueindexschema());
    case ValueMsg::kValueVertexTypePair:
      return visitor.schema(value.valuevertextypepair());
  }
}

// MessagePack elements.

inline KeyView key_view(const value::VertexKey& key, const value::LabelMap& labels) {
  KeyView view{.type_id = key.type_id, .partition_id = key.partition_id};
  if (key.id.index() == 0) {
    view.id = KeyView::Id::kNumber;
    view.number = std::get<0>(key.id);
  } else {
    view.id = KeyView::Id::kText;
    view.text = *std::get<1>(key.id);
  }
  const auto found = labels.find(key.type_id);
  view.named = found != labels.end();
  if (view.named) view.label = found->second;
  return view;
}

inline EdgeKeyView key_view(const value::EdgeKey& key, const value::LabelMap& labels) {
  EdgeKeyView view{.src = key_view(key.src_vertex_key, labels),
                   .dst = key_view(key.dst_vertex_key, labels),
                   .type_id = key.type_id,
                   .rank = key.rank};
  const auto found = labels.find(key.type_id);
  view.named = found != labels.end();
  if (view.named) view.label = found->second;
  return view;
}

struct RecordList {
  const std::vector<value::Value>& values;
  const value::LabelMap& labels;
  static constexpr Form kForm = Form::kRecord;
  std::size_t size() const { return values.size(); }
  RecordCell item(std::size_t i) const { return {values[i], labels}; }
};

struct RecordPath {
  const value::Path& path;
  const value::LabelMap& labels;
  bool start(KeyView& key) const {
    key = key_view(path.source_vertex_id, labels);
    return true;
  }
  std::size_t step_count() const { return path.sub_paths.size(); }
  bool step_edge(std::size_t i, EdgeKeyView& key) const {
    key = key_view(path.sub_paths[i].eid, labels);
    return true;
  }
  bool step_vertex(std::size_t i, KeyView& key) const {
    key = key_view(path.sub_paths[i].dst_vid, labels);
    return true;
  }
};

template <typename Visitor>
void walk(RecordCell cell, Visitor& visitor) {
  using value::ValueKind;
  const value::Value& v = cell.value;
  switch (v.kind()) {
    case ValueKind::None:
      return visitor.none();
    case ValueKind::Byte:
      return visitor.integer(v.get<ValueKind::Byte>());
    case ValueKind::Boolean:
      return visitor.boolean(v.get<ValueKind::Boolean>());
    case ValueKind::Int64:
      return visitor.integer(v.get<ValueKind::Int64>());
    case ValueKind::Int32:
      return visitor.integer(v.get<ValueKind::Int32>());
    case ValueKind::UInt64:
      return visitor.integer(v.get<ValueKind::UInt64>());
    case ValueKind::UInt32:
      return visitor.integer(v.get<ValueKind::UInt32>());
    case ValueKind::Float:
      return visitor.floating(v.get<ValueKind::Float>());
    case ValueKind::Double:
      return visitor.floating(v.get<ValueKind::Double>());
    case ValueKind::String:
      return visitor.text(v.get<ValueKind::String>());
    case ValueKind::Text:
      return visitor.text(v.get<ValueKind::Text>());
    case ValueKind::Vector:
      return visitor.list(RecordList{v.get<ValueKind::Vector>(), cell.labels});
    case ValueKind::VertexKey:
      return visitor.vertex_key(key_view(v.get<ValueKind::VertexKey>(), cell.labels));
    case ValueKind::Vertex: {
      const value::Vertex& vertex = v.get<ValueKind::Vertex>();
      const KeyView key = key_view(vertex.vid, cell.labels);
      return visitor.vertex(&key, RecordList{vertex.properties, cell.labels});
    }
    case ValueKind::EdgeKey:
      return visitor.edge_key(key_view(v.get<ValueKind::EdgeKey>(), cell.labels));
    case ValueKind::Edge: {
      const value::Edge& edge = v.get<ValueKind::Edge>();
      const EdgeKeyView key = key_view(edge.edge_id, cell.labels);
      return visitor.edge(&key, RecordList{edge.properties, cell.labels});
    }
    case ValueKind::Path:
      return visitor.path(RecordPath{v.get<ValueKind::Path>(), cell.labels});
    case ValueKind::PathWithProperty: {
      const value::PathWithProperty& with = v.get<ValueKind::PathWithProperty>();
      const RecordPath path{with.path, cell.labels};
      return visitor.path_with_properties(&path, RecordList{with.properties, cell.labels});
    }
    case ValueKind::Uuid:
      return visitor.uuid(v.get<ValueKind::Uuid>());
    case ValueKind::Blob:
      return visitor.blob(v.get<ValueKind::Blob>());
    case ValueKind::Timestamp:
      return visitor.time(ValueKind::Timestamp, v.get<ValueKind::Timestamp>());
    case ValueKind::Date:
      return visitor.time(ValueKind::Date, v.get<ValueKind::Date>());
    case ValueKind::Time:
      return visitor.time(ValueKind::Time, v.get<ValueKind::Time>());
    case ValueKind::DateTime:
      return visitor.time(ValueKind::DateTime, v.get<ValueKind::DateTime>());
    case ValueKind::Json:
      return visitor.json(v.get<ValueKind::Json>());
    case ValueKind::ArrayF32:
      return visitor.number_array(v.get<ValueKind::ArrayF32>().vals);
    case ValueKind::ArrayInt32:
      return visitor.number_array(v.get<ValueKind::ArrayInt32>().vals);
    case ValueKind::ArrayInt64:
      return visitor.number_array(v.get<ValueKind::ArrayInt64>().vals);
    case ValueKind::ArrayString:
      return visitor.string_array(v.get<ValueKind::ArrayString>().values);
    case ValueKind::GraphSchema:
      return visitor.schema(v.get<ValueKind::GraphSchema>());
    case ValueKind::VertexSchema:
      return visitor.schema(v.get<ValueKind::VertexSchema>());
    case ValueKind::EdgeSchema:
      return visitor.schema(v.get<ValueKind::EdgeSchema>());
    case ValueKind::IndexSchema:
      return visitor.schema(v.get<ValueKind::IndexSchema>());
    case ValueKind::VertexTypePair:
      return visitor.schema(v.get<ValueKind::VertexTypePair>());
    case ValueKind::BigDecimal:
      return visitor.decimal(v.get<ValueKind::BigDecimal>());
  }
}

// A cell of either form, as a batch gives it.
using CellValue = std::variant<const common::ValueMsg*, RecordCell>;

template <typename Visitor>
void walk(const CellValue& cell, Visitor& visitor) {
  if (const auto* const* message = std::get_if<const common::ValueMsg*>(&cell)) {
    walk(**message, visitor);
  } else {
    walk(std::get<RecordCell>(cell), visitor);
  }
}

}  // namespace zembrova::output
