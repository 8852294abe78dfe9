// The value walk tells a visitor the same calls for the same value in either result form.

#include "output/value_walk.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "support/value_messages.h"

namespace zembrova::output {
namespace {

using common::ValueMsg;
using value::Value;
using value::ValueKind;

// Writes down every call it is given.
class Trace {
 public:
  // Calls are appended without a separator between them; brackets, commas and spaces come from the
  // methods for compound values.
  std::string calls;

  void none() { calls += "none"; }
  void boolean(bool v) { calls += v ? "true" : "false"; }
  // One template takes each integer width. std::to_string promotes a small type to int, so a byte
  // of 255 is recorded as a number and not as a character, and an unsigned 64-bit value keeps its
  // full range.
  template <typename Int>
  void integer(Int v) {
    calls += "int " + std::to_string(v);
  }
  // std::to_string writes six decimals, so 0.1f is recorded as 0.100000 and differences beyond the
  // sixth decimal do not show.
  template <typename Float>
  void floating(Float v) {
    calls += "float " + std::to_string(v);
  }
  void text(std::string_view bytes) { calls += "text " + std::string(bytes); }
  // The visitor drives the walk of the elements itself: each item goes back to walk with this same
  // object, so nested calls land in the same string in order. A list of 1 and a list of x gives
  // [int 1, [text x]], and an empty list gives [].
  template <typename List>
  void list(const List& values) {
    calls += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) calls += ", ";
      walk(values.item(i), *this);
    }
    calls += ']';
  }
  // The id field says which of number and text is meaningful, so only that one is read; a key with
  // neither is recorded as a dash.
  void vertex_key(const KeyView& key) {
    calls += "key ";
    switch (key.id) {
      case KeyView::Id::kNone:
        calls += "-";
        break;
      case KeyView::Id::kNumber:
        calls += std::to_string(key.number);
        break;
      case KeyView::Id::kText:
        calls += '"' + std::string(key.text) + '"';
        break;
    }
    // A question mark stands for a type without a name. A label that is present but empty leaves
    // nothing after the slash, so the two cases stay apart.
    calls += key.named ? "/" + std::string(key.label) : "/?";
  }
  // The view holds both ends by value and flags whether each is present. The flags are turned into
  // null pointers here so that absent ends read as they do in vertices and paths.
  void edge_key(const EdgeKeyView& key) {
    calls += "edge (";
    key_or_absent(key.has_src ? &key.src : nullptr);
    calls += ") -> (";
    key_or_absent(key.has_dst ? &key.dst : nullptr);
    // The parentheses around the conditional are needed, since + binds more tightly than the
    // question mark.
    calls += ") " + (key.named ? std::string(key.label) : "?") + " #" + std::to_string(key.rank);
  }
  template <typename List>
  void vertex(const KeyView* key, const List& properties) {
    calls += "vertex (";
    key_or_absent(key);
    calls += ") ";
    list(properties);
  }
  // The wording "edge of (" marks a whole edge with properties, because edge_key starts its own
  // record with "edge (".
  template <typename List>
  void edge(const EdgeKeyView* key, const List& properties) {
    calls += "edge of (";
    if (key != nullptr) {
      edge_key(*key);
    } else {
      calls += "absent";
    }
    calls += ") ";
    list(properties);
  }
  template <typename Path>
  void path(const Path& path) {
    // Both views are filled again at each step, so each one is written down before the next call
    // overwrites it. The return value tells whether the element exists, and a view is read only
    // when it does.
    KeyView vertex;
    EdgeKeyView edge;
    calls += "path from (";
    key_or_absent(path.start(vertex) ? &vertex : nullptr);
    calls += ')';
    for (std::size_t i = 0; i < path.step_count(); ++i) {
      calls += " over (";
      if (path.step_edge(i, edge)) {
        edge_key(edge);
      } else {
        calls += "absent";
      }
      calls += ") to (";
      key_or_absent(path.step_vertex(i, vertex) ? &vertex : nullptr);
      calls += ')';
    }
  }
  // Properties are recorded before the path, although the value names the path first; the expected
  // strings depend on this order.
  template <typename Path, typename List>
  void path_with_properties(const Path* path, const List& properties) {
    calls += "with properties ";
    list(properties);
    calls += " (";
    if (path != nullptr) {
      // The parameter hides the method of the same name, so this-> is needed to call it.
      this->path(*path);
    } else {
      calls += "absent";
    }
    calls += ')';
  }
  // Just the full type name is kept, such as common.VertexSchemaMsg, so traces of two schemas with
  // different fields are equal.
  template <typename Message>
  void schema(const Message& message) {
    calls += "schema " + message.GetTypeName();
  }
  // For this and the other kinds recorded by a bare word, the trace shows which method was called
  // and nothing of the value.
  void uuid(const value::UuidValue&) { calls += "uuid"; }
  void blob(const value::BlobValue&) { calls += "blob"; }
  // Several time kinds share this call, so the kind's name goes into the trace to tell them apart.
  void time(ValueKind kind, std::uint64_t millis) {
    calls += std::string(value::kind_name(kind)) + " " + std::to_string(millis);
  }
  void json(const value::JsonValue&) { calls += "json"; }
  void decimal(const value::BigDecimalValue&) { calls += "decimal"; }
  // Arrays are recorded by their element count: 1 and 2 give "numbers 2".
  template <typename T>
  void number_array(const std::vector<T>& values) {
    calls += "numbers " + std::to_string(values.size());
  }
  void string_array(const std::vector<std::string>& values) {
    calls += "strings " + std::to_string(values.size());
  }

 private:
  void key_or_absent(const KeyView* key) {
    if (key != nullptr) {
      vertex_key(*key);
    } else {
      calls += "absent";
    }
  }
};

// Cell may be a message, a RecordCell, a CellValue or a scalar read from bytes; overload
// resolution picks the matching walk. A new Trace for each call keeps results independent.
template <typename Cell>
std::string trace(const Cell& cell) {
  Trace trace;
  walk(cell, trace);
  return trace.calls;
}

// The names must equal the labels that vid() and eid() write into messages, or the two forms would
// give different traces.
const value::LabelMap kLabels = {{3, "person"}, {4, "knows"}};

// Protocol values.
using testing::i32;
common::VidMsg vid(std::int64_t id) { return testing::vid(id, "person"); }
common::EidMsg eid(std::int64_t from, std::int64_t to, std::int64_t rank) {
  common::EidMsg e;
  *e.mutable_src_vid() = vid(from);
  *e.mutable_dst_vid() = vid(to);
  e.set_label("knows");
  e.set_rank(rank);
  return e;
}
// One step from vertex 1 to vertex 2. It must stay in step with record_path(), which builds the
// same path in the other form.
common::PathMsg proto_path() {
  common::PathMsg path;
  *path.mutable_src_vid() = vid(1);
  auto* step = path.add_sub_paths();
  *step->mutable_eid() = eid(1, 2, 0);
  *step->mutable_dst_vid() = vid(2);
  return path;
}

// MessagePack values.
Value int32(std::int32_t v) { return Value::make<ValueKind::Int32>(v); }
// The default type 3 is person in kLabels, matching the label that vid() sets.
value::VertexKey key(std::int64_t id, std::uint32_t type = 3) {
  return value::VertexKey{id, 8, 0, type};
}
value::EdgeKey edge_key(std::int64_t from, std::int64_t to, std::int64_t rank) {
  return value::EdgeKey{key(from), key(to), 4, 0, rank};
}
value::Path record_path() {
  return value::Path{key(1), {value::SubPath{edge_key(1, 2, 0), key(2)}}};
}

TEST(ValueWalk, TheSameValueGivesTheSameCallsInEitherForm) {
  // message and record hold one value in two forms, and calls is the single trace that both must
  // produce.
  struct Case {
    const char* name;
    ValueMsg message;
    Value record;
    std::string calls;
  };
  ValueMsg list;
  *list.mutable_valuearray()->add_value() = i32(1);
  *list.mutable_valuearray()->add_value()->mutable_valuearray()->add_value() = testing::text("x");
  ValueMsg vertex;
  *vertex.mutable_valuevertex()->mutable_vid() = vid(1);
  *vertex.mutable_valuevertex()->add_properties() = testing::text("Ann");
  *vertex.mutable_valuevertex()->add_properties() = i32(31);
  ValueMsg edge_of;
  *edge_of.mutable_valueedge()->mutable_eid() = eid(1, 2, -1);
  *edge_of.mutable_valueedge()->add_properties() = i32(2015);
  ValueMsg a_key;
  *a_key.mutable_valuevid() = vid(7);
  ValueMsg an_edge_key;
  *an_edge_key.mutable_valueeid() = eid(1, 2, 5);
  ValueMsg path;
  *path.mutable_valuepath() = proto_path();
  ValueMsg with_properties;
  *with_properties.mutable_valuepathwithproperty()->mutable_path() = proto_path();
  *with_properties.mutable_valuepathwithproperty()->add_properties() = i32(9);
  ValueMsg schema;
  // The record of this case is built from this very message, so both forms hold the same schema.
  schema.mutable_valuevertexschema()->set_vertex_type_name("person");
  ValueMsg yes;
  yes.set_valuebool(true);
  ValueMsg big;
  big.set_valueu64(std::numeric_limits<std::uint64_t>::max());

  // The records use String in some places and Text in others, and both are expected as the same
  // text call.
  const std::vector<Case> cases = {
      {"none", ValueMsg(), Value(), "none"},
      {"boolean", yes, Value::make<ValueKind::Boolean>(true), "true"},
      {"integer", big, Value::make<ValueKind::UInt64>(std::numeric_limits<std::uint64_t>::max()),
       "int 18446744073709551615"},
      {"text", testing::text("é"), Value::make<ValueKind::String>("é"), "text é"},
      {"nested lists", list,
       Value::make<ValueKind::Vector>(
           {int32(1), Value::make<ValueKind::Vector>({Value::make<ValueKind::Text>("x")})}),
       "[int 1, [text x]]"},
      {"vertex key", a_key, Value::make<ValueKind::VertexKey>(key(7)), "key 7/person"},
      {"edge key", an_edge_key, Value::make<ValueKind::EdgeKey>(edge_key(1, 2, 5)),
       "edge (key 1/person) -> (key 2/person) knows #5"},
      {"vertex", vertex,
       Value::make<ValueKind::Vertex>(
           value::Vertex{key(1), {Value::make<ValueKind::String>("Ann"), int32(31)}}),
       "vertex (key 1/person) [text Ann, int 31]"},
      {"edge", edge_of,
       Value::make<ValueKind::Edge>(value::Edge{edge_key(1, 2, -1), {int32(2015)}}),
       "edge of (edge (key 1/person) -> (key 2/person) knows #-1) [int 2015]"},
      {"path", path, Value::make<ValueKind::Path>(record_path()),
       "path from (key 1/person) over (edge (key 1/person) -> (key 2/person) knows #0) to (key "
       "2/person)"},
      {"path with properties", with_properties,
       Value::make<ValueKind::PathWithProperty>(value::PathWithProperty{record_path(), {int32(9)}}),
       "with properties [int 9] (path from (key 1/person) over (edge (key 1/person) -> (key "
       "2/person) knows #0) to (key 2/person))"},
      {"schema", schema, Value::make<ValueKind::VertexSchema>(schema.valuevertexschema()),
       "schema common.VertexSchemaMsg"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(trace(c.message), c.calls) << c.name;
    EXPECT_EQ(trace(RecordCell{c.record, kLabels}), c.calls) << c.name;
    // CellValue can hold either form, so each value is walked twice more through it: a message is
    // given by pointer, a record together with its label map. Wrapping must not change the calls.
    const CellValue message_cell = &c.message;
    const CellValue record_cell = RecordCell{c.record, kLabels};
    EXPECT_EQ(trace(message_cell), c.calls) << c.name;
    EXPECT_EQ(trace(record_cell), c.calls) << c.name;
  }
}

TEST(ValueWalk, WhatOnlyOneFormCarries) {
  // Protocol elements may be absent, and a vid may have neither id.
  ValueMsg vertex;
  *vertex.mutable_valuevertex()->add_properties() = i32(1);
  ValueMsg path;
  // The step is added but left empty, so its edge and its vertex are both absent, as is the start.
  path.mutable_valuepath()->add_sub_paths();
  ValueMsg with_properties;
  // Calling the mutable accessor is enough to select this kind, with no path and no properties.
  with_properties.mutable_valuepathwithproperty();
  ValueMsg no_id;
  no_id.mutable_valuevid()->set_label("person");
  ValueMsg half_edge;
  *half_edge.mutable_valueeid()->mutable_src_vid() = vid(1);
  EXPECT_EQ(trace(vertex), "vertex (absent) [int 1]");
  EXPECT_EQ(trace(path), "path from (absent) over (absent) to (absent)");
  EXPECT_EQ(trace(with_properties), "with properties [] (absent)");
  EXPECT_EQ(trace(no_id), "key -/person");
  // The edge has no label set, which reads as an empty text and leaves two spaces before the rank;
  // the unset rank reads as 0.
  EXPECT_EQ(trace(half_edge), "edge (key 1/person) -> (absent)  #0");

  // MessagePack type ids the label row does not name; the kinds of that form only.
  const value::LabelMap no_labels;
  // With kLabels this key would give person and knows. With the empty map, types 3 and 4 have no
  // name, while ids and rank are unaffected.
  const Value unnamed = Value::make<ValueKind::EdgeKey>(edge_key(1, 2, 0));
  EXPECT_EQ(trace(RecordCell{unnamed, no_labels}), "edge (key 1/?) -> (key 2/?) ? #0");
  // A byte has no call of its own and arrives as an integer. The date is in milliseconds: 86400000
  // is 24 * 60 * 60 * 1000, one day after the epoch.
  const std::vector<std::pair<Value, std::string>> record_only = {
      {Value::make<ValueKind::Byte>(255), "int 255"},
      {Value::make<ValueKind::Date>(86400000), "Date 86400000"},
      {Value::make<ValueKind::Uuid>(value::UuidValue{}), "uuid"},
      {Value::make<ValueKind::Blob>(value::InlineBlobValue{"b"}), "blob"},
      {Value::make<ValueKind::ArrayInt64>(value::ArrayValue<std::int64_t>{{1, 2}}), "numbers 2"},
      {Value::make<ValueKind::ArrayString>(value::StringArrayValue{{"a"}}), "strings 1"},
  };
  for (const auto& [value, calls] : record_only) {
    EXPECT_EQ(trace(RecordCell{value, kLabels}), calls) << value::debug_string(value);
  }
}

TEST(ValueWalk, AScalarReadFromItsBytesWalksAsItsMessage) {
  // One message for each scalar field, with the text field used twice. The integer limits would
  // expose a lost sign or a value cut to fewer bits.
  std::vector<ValueMsg> scalars(9);
  scalars[0].set_valuebool(false);
  scalars[1].set_valuestr("a\xff");
  scalars[2].set_valuefloat(0.1f);
  scalars[3].set_valuedouble(-2.5);
  scalars[4].set_valuei32(std::numeric_limits<std::int32_t>::min());
  scalars[5].set_valuei64(std::numeric_limits<std::int64_t>::min());
  scalars[6].set_valueu64(std::numeric_limits<std::uint64_t>::max());
  scalars[7].set_valueu32(std::numeric_limits<std::uint32_t>::max());
  // An empty text is still a value: it must be read as text and not be taken for a message with
  // nothing set.
  scalars[8].set_valuestr("");
  for (const ValueMsg& message : scalars) {
    const std::string bytes = message.SerializeAsString();
    protocol::ScalarValue scalar;
    // A failed read ends the test here, since the scalar would then hold nothing worth comparing.
    ASSERT_TRUE(protocol::read_scalar(bytes, scalar)) << message.ShortDebugString();
    // The walk of the message is the reference, so the expected trace need not be spelled out for
    // each scalar.
    EXPECT_EQ(trace(scalar), trace(message)) << message.ShortDebugString();
  }
}

}  // namespace
}  // namespace zembrova::output
