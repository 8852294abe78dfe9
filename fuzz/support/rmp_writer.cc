/*
 * Serialises a data set by walking it depth first and appending MessagePack bytes to one growing
 * buffer. The entry point makes the buffer, lets a writer fill it and copies the bytes out. Inside
 * the writer, rows lead to tagged values, which recurse into nested lists, graph keys and paths,
 * or switch to a reflection-driven walk for protocol messages. Container headers state their
 * element count before the elements, so the count written first and the number of values that
 * follow must agree at each level; a mismatch shifts the meaning of everything after it.
 */
#include "support/rmp_writer.h"

#include <google/protobuf/descriptor.h>
#include <google/protobuf/reflection.h>

#include <msgpack.hpp>

#include "common.pb.h"
#include "standin/exact_float.h"
#include "value/decimal.h"
#include "value/json_value.h"

namespace zembrova::fuzz {
namespace {

using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using value::ValueKind;

// Each method appends one complete MessagePack value, so calls can be nested as elements of an
// open array. The exception is variant(), which leaves a map entry waiting for its value.
class Writer {
 public:
  // The buffer is held by reference, here and inside the packer, so it must outlive the writer.
  explicit Writer(msgpack::sbuffer& buffer) : buffer_(buffer), pk_(buffer) {}

  // The shape is [names, [[values, count], ...]]. With no columns and no rows it is 92 90 90 in
  // hex: both inner arrays are still written, though empty.
  void data_set(const value::DataSet& d) {
    pk_.pack_array(2);
    pk_.pack_array(static_cast<std::uint32_t>(d.column_names.size()));
    for (const std::string& name : d.column_names) text(name);
    pk_.pack_array(static_cast<std::uint32_t>(d.rows.size()));
    for (const value::Row& row : d.rows) {
      pk_.pack_array(2);
      values(row.data);
      integer(row.count);
    }
  }

 private:
  // The packer picks the width from the value, not from the C++ type: 5 takes one byte, and 200
  // becomes cc c8 whether it comes through here or through unsigned_integer().
  void integer(std::int64_t v) { pk_.pack_int64(v); }
  void unsigned_integer(std::uint64_t v) { pk_.pack_uint64(v); }
  // Floats keep their own family and every bit (the packer would write 2.0 as an integer).
  void float32(float v) { standin::pack_float_exactly<float, std::uint32_t>(v, 0xca, buffer_); }
  void float64(double v) { standin::pack_float_exactly<double, std::uint64_t>(v, 0xcb, buffer_); }
  // The length is in bytes, not characters, and header and body must be written as a pair.
  void text(std::string_view s) {
    pk_.pack_str(static_cast<std::uint32_t>(s.size()));
    pk_.pack_str_body(s.data(), static_cast<std::uint32_t>(s.size()));
  }
  void byte_list(std::string_view bytes) {
    pk_.pack_array(static_cast<std::uint32_t>(bytes.size()));
    // Reading each byte as unsigned char keeps high bytes positive: the bytes 01 ff become 92 01
    // cc ff, where a signed char would give -1 for the second.
    for (unsigned char b : bytes) unsigned_integer(b);
  }
  // Writes a one-entry map header and its key only. The caller must append exactly one value next,
  // or the map swallows whatever follows.
  void variant(int index) {
    pk_.pack_map(1);
    pk_.pack_int(index);
  }

  // Recursive through value(): a list holding None and an Int32 of 5 becomes 92 00 81 k 05, where
  // k is the kind's number.
  void values(const std::vector<value::Value>& list) {
    pk_.pack_array(static_cast<std::uint32_t>(list.size()));
    for (const value::Value& v : list) value(v);
  }

  // The id is a nested variant but counts as one of the four elements. An integer id of 7 starts
  // the key as 94 81 00 07; a string id has key 01 and is reached through a dereference, so it
  // must not be null.
  void vertex_key(const value::VertexKey& k) {
    pk_.pack_array(4);
    variant(static_cast<int>(k.id.index()));
    if (k.id.index() == 0) {
      integer(std::get<0>(k.id));
    } else {
      text(*std::get<1>(k.id));
    }
    unsigned_integer(k.id_length);
    unsigned_integer(k.partition_id);
    unsigned_integer(k.type_id);
  }
  void edge_key(const value::EdgeKey& k) {
    pk_.pack_array(5);
    vertex_key(k.src_vertex_key);
    vertex_key(k.dst_vertex_key);
    unsigned_integer(k.type_id);
    integer(k.direction);
    integer(k.rank);
  }
  // A path without steps still writes its source and an empty array. Each step holds the edge
  // first, then the vertex it leads to.
  void path(const value::Path& p) {
    pk_.pack_array(2);
    vertex_key(p.source_vertex_id);
    pk_.pack_array(static_cast<std::uint32_t>(p.sub_paths.size()));
    for (const value::SubPath& step : p.sub_paths) {
      pk_.pack_array(2);
      edge_key(step.eid);
      vertex_key(step.dst_vid);
    }
  }
  template <typename T>
  void array_value(const std::vector<T>& vals) {
    // The outer array of one is the record around its single list, so the integers 1 and 2 become
    // 91 92 01 02. Dropping it would lose a nesting level.
    pk_.pack_array(1);
    pk_.pack_array(static_cast<std::uint32_t>(vals.size()));
    for (const T& v : vals) {
      if constexpr (std::is_same_v<T, float>) {
        float32(v);
      } else {
        integer(v);
      }
    }
  }

  // Writes the fields as an array in declaration order, without names or field numbers. Nested
  // messages come back here through single().
  void message(const Message& m) {
    const auto& d = *m.GetDescriptor();
    const auto& refl = *m.GetReflection();
    // Slots are counted ahead because the array header precedes the elements. A oneof takes one
    // slot, at the place of its first field: fields a, oneof {b, c}, d give three slots. This rule
    // and the skip in the loop below must stay the same.
    int slots = 0;
    for (int i = 0; i < d.field_count(); ++i) {
      const auto* oneof = d.field(i)->real_containing_oneof();
      if (oneof == nullptr || oneof->field(0) == d.field(i)) ++slots;
    }
    pk_.pack_array(static_cast<std::uint32_t>(slots));
    for (int i = 0; i < d.field_count(); ++i) {
      const FieldDescriptor* f = d.field(i);
      // real_containing_oneof() leaves out the synthetic oneofs behind proto3 optional fields, so
      // those reach the presence check below and are written plain or as nil, not as a variant.
      if (const auto* oneof = f->real_containing_oneof(); oneof != nullptr) {
        if (oneof->field(0) != f) continue;
        const FieldDescriptor* set = refl.GetOneofFieldDescriptor(m, oneof);
        if (set == nullptr) {
          pk_.pack_nil();
          continue;
        }
        // The key is the position inside the oneof, not the field number: with c set in {b, c},
        // the slot is {1: c}.
        variant(set->index_in_oneof());
        single(m, set, -1);
      } else if (f->is_repeated()) {
        const int count = refl.FieldSize(m, f);
        pk_.pack_array(static_cast<std::uint32_t>(count));
        for (int at = 0; at < count; ++at) single(m, f, at);
      } else if (f->has_presence() && !refl.HasField(m, f)) {
        pk_.pack_nil();
      } else {
        // A field without presence lands here even when unset, so its default is written, such as
        // 0 or an empty string, and not nil.
        single(m, f, -1);
      }
    }
  }

  // One value of field f: the singular value, or element `at` of a repeated field.
  void single(const Message& m, const FieldDescriptor* f, int at) {
    const auto& refl = *m.GetReflection();
    const bool one = at < 0;
    switch (f->cpp_type()) {
      case FieldDescriptor::CPPTYPE_INT32:
        return integer(one ? refl.GetInt32(m, f) : refl.GetRepeatedInt32(m, f, at));
      case FieldDescriptor::CPPTYPE_INT64:
        return integer(one ? refl.GetInt64(m, f) : refl.GetRepeatedInt64(m, f, at));
      case FieldDescriptor::CPPTYPE_UINT32:
        return unsigned_integer(one ? refl.GetUInt32(m, f) : refl.GetRepeatedUInt32(m, f, at));
      case FieldDescriptor::CPPTYPE_UINT64:
        return unsigned_integer(one ? refl.GetUInt64(m, f) : refl.GetRepeatedUInt64(m, f, at));
      case FieldDescriptor::CPPTYPE_DOUBLE:
        float64(one ? refl.GetDouble(m, f) : refl.GetRepeatedDouble(m, f, at));
        return;
      case FieldDescriptor::CPPTYPE_FLOAT:
        float32(one ? refl.GetFloat(m, f) : refl.GetRepeatedFloat(m, f, at));
        return;
      case FieldDescriptor::CPPTYPE_BOOL:
        if (one ? refl.GetBool(m, f) : refl.GetRepeatedBool(m, f, at)) {
          pk_.pack_true();
        } else {
          pk_.pack_false();
        }
        return;
      case FieldDescriptor::CPPTYPE_STRING: {
        // Reflection returns string and bytes fields alike as std::string; only the declared type
        // tells which of the two encodings applies.
        const std::string s = one ? refl.GetString(m, f) : refl.GetRepeatedString(m, f, at);
        return f->type() == FieldDescriptor::TYPE_BYTES ? byte_list(s) : text(s);
      }
      case FieldDescriptor::CPPTYPE_MESSAGE:
        return message(one ? refl.GetMessage(m, f) : refl.GetRepeatedMessage(m, f, at));
      case FieldDescriptor::CPPTYPE_ENUM:
        // The enum is read as a number, so a value that its descriptor does not know is still
        // written.
        return integer(one ? refl.GetEnumValue(m, f) : refl.GetRepeatedEnumValue(m, f, at));
    }
  }

  void value(const value::Value& v) {
    // None stands bare, as the index alone: a map around it would nest one level deeper than
    // the input may have, and a result at the nesting limit would no longer decode.
    if (v.kind() == ValueKind::None) {
      pk_.pack_int(0);
      return;
    }
    // The enumerator's number is the variant key, so reordering ValueKind changes the output. From
    // here on, each case must append exactly one value to complete the map entry.
    variant(static_cast<int>(v.kind()));
    switch (v.kind()) {
      case ValueKind::None:
        return;
      case ValueKind::Byte:
        return unsigned_integer(v.get<ValueKind::Byte>());
      case ValueKind::Boolean:
        v.get<ValueKind::Boolean>() ? pk_.pack_true() : pk_.pack_false();
        return;
      case ValueKind::Int64:
        return integer(v.get<ValueKind::Int64>());
      case ValueKind::Int32:
        return integer(v.get<ValueKind::Int32>());
      case ValueKind::UInt64:
        return unsigned_integer(v.get<ValueKind::UInt64>());
      case ValueKind::UInt32:
        return unsigned_integer(v.get<ValueKind::UInt32>());
      case ValueKind::Float:
        float32(v.get<ValueKind::Float>());
        return;
      case ValueKind::Double:
        float64(v.get<ValueKind::Double>());
        return;
      case ValueKind::String:
        return text(v.get<ValueKind::String>());
      case ValueKind::Text:
        return text(v.get<ValueKind::Text>());
      case ValueKind::Vector:
        return values(v.get<ValueKind::Vector>());
      case ValueKind::VertexKey:
        return vertex_key(v.get<ValueKind::VertexKey>());
      case ValueKind::Vertex: {
        const auto& vertex = v.get<ValueKind::Vertex>();
        // A vertex is the pair [key, properties]; edges and paths with properties below follow the
        // same pattern.
        pk_.pack_array(2);
        vertex_key(vertex.vid);
        return values(vertex.properties);
      }
      case ValueKind::EdgeKey:
        return edge_key(v.get<ValueKind::EdgeKey>());
      case ValueKind::Edge: {
        const auto& edge = v.get<ValueKind::Edge>();
        pk_.pack_array(2);
        edge_key(edge.edge_id);
        return values(edge.properties);
      }
      case ValueKind::Path:
        return path(v.get<ValueKind::Path>());
      case ValueKind::PathWithProperty: {
        const auto& p = v.get<ValueKind::PathWithProperty>();
        pk_.pack_array(2);
        path(p.path);
        return values(p.properties);
      }
      case ValueKind::Uuid: {
        const auto& bytes = v.get<ValueKind::Uuid>().bytes;
        // Unlike other byte data here, a UUID is a binary value: the header c4 10, then its 16 raw
        // bytes.
        pk_.pack_bin(16);
        pk_.pack_bin_body(reinterpret_cast<const char*>(bytes.data()), 16);
        return;
      }
      case ValueKind::Blob: {
        const auto& blob = v.get<ValueKind::Blob>();
        // A second variant inside the kind's own map: inline bytes give {kind: {0: [bytes...]}},
        // and a guid gives {kind: {1: [guid]}}, where the array is a record of one field.
        variant(static_cast<int>(blob.index()));
        if (blob.index() == 0) return byte_list(std::get<0>(blob).bytes);
        pk_.pack_array(1);
        return unsigned_integer(std::get<1>(blob).guid);
      }
      case ValueKind::Timestamp:
        return unsigned_integer(v.get<ValueKind::Timestamp>());
      case ValueKind::Date:
        return unsigned_integer(v.get<ValueKind::Date>());
      case ValueKind::Time:
        return unsigned_integer(v.get<ValueKind::Time>());
      case ValueKind::DateTime:
        return unsigned_integer(v.get<ValueKind::DateTime>());
      case ValueKind::Json:
        return text(v.get<ValueKind::Json>().compact_text());
      case ValueKind::ArrayF32:
        return array_value(v.get<ValueKind::ArrayF32>().vals);
      case ValueKind::ArrayInt32:
        return array_value(v.get<ValueKind::ArrayInt32>().vals);
      case ValueKind::ArrayInt64:
        return array_value(v.get<ValueKind::ArrayInt64>().vals);
      case ValueKind::ArrayString: {
        const auto& list = v.get<ValueKind::ArrayString>().values;
        pk_.pack_array(static_cast<std::uint32_t>(list.size()));
        for (const std::string& s : list) text(s);
        return;
      }
      case ValueKind::GraphSchema:
        return message(v.get<ValueKind::GraphSchema>());
      case ValueKind::VertexSchema:
        return message(v.get<ValueKind::VertexSchema>());
      case ValueKind::EdgeSchema:
        return message(v.get<ValueKind::EdgeSchema>());
      case ValueKind::IndexSchema:
        return message(v.get<ValueKind::IndexSchema>());
      case ValueKind::VertexTypePair:
        return message(v.get<ValueKind::VertexTypePair>());
      case ValueKind::BigDecimal:
        return text(v.get<ValueKind::BigDecimal>().plain_text());
    }
  }

  // Floats are appended here directly while everything else goes through pk_. The packer writes
  // straight to the same buffer without holding bytes back, so the two keep their order.
  msgpack::sbuffer& buffer_;
  msgpack::packer<msgpack::sbuffer> pk_;
};

}  // namespace

std::string write_data_set(const value::DataSet& data_set) {
  msgpack::sbuffer buffer;
  Writer(buffer).data_set(data_set);
  // The size is passed because the output can contain zero bytes, at which a plain C string would
  // end.
  return std::string(buffer.data(), buffer.size());
}

}  // namespace zembrova::fuzz
