/*
 * Builds filled protobuf messages by value, so a test can write nested values as one expression.
 * Scalars set a single field, while composite values fill submessages through `mutable_` pointers,
 * which the enclosing message owns. `vertex` and `edge` take their identifiers from `vid`, and
 * `array` accepts values made by the other builders.
 */
#pragma once
// Protocol values for tests, built in one call each.

#include <cstdint>
#include <string>
#include <vector>

#include "common.pb.h"

namespace zembrova::testing {

inline common::ValueMsg i32(int v) {
  common::ValueMsg value;
  value.set_valuei32(v);
  return value;
}

inline common::ValueMsg text(const std::string& s) {
  common::ValueMsg value;
  value.set_valuestr(s);
  return value;
}

inline common::VidMsg vid(std::int64_t id, const std::string& label) {
  common::VidMsg v;
  v.set_id_int(id);
  v.set_label(label);
  return v;
}

inline common::ValueMsg array(const std::vector<common::ValueMsg>& items) {
  common::ValueMsg value;
  // Calling `mutable_valuearray` marks the field as set, so an empty `items` still gives an array
  // value, with no elements.
  auto* list = value.mutable_valuearray();
  // Items are copied in order, so the caller's vector stays unchanged and may be reused.
  for (const auto& item : items) *list->add_value() = item;
  return value;
}

inline common::ValueMsg vertex(std::int64_t id, const std::string& label) {
  common::ValueMsg value;
  *value.mutable_valuevertex()->mutable_vid() = vid(id, label);
  return value;
}

inline common::ValueMsg edge(std::int64_t src, const std::string& src_label, std::int64_t dst,
                             const std::string& dst_label, const std::string& label) {
  common::ValueMsg value;
  // Only the identifier is filled: both end points and the edge's label. The pointer is valid only
  // while `value` holds this edge.
  common::EidMsg* eid = value.mutable_valueedge()->mutable_eid();
  *eid->mutable_src_vid() = vid(src, src_label);
  *eid->mutable_dst_vid() = vid(dst, dst_label);
  eid->set_label(label);
  return value;
}

inline common::ValueMsg graph_schema(const std::string& name) {
  common::ValueMsg value;
  value.mutable_valuegraphschema()->set_graph_name(name);
  return value;
}

// A vertex schema of `label` with these property names.
inline common::ValueMsg vertex_schema(const std::string& label,
                                      const std::vector<std::string>& properties) {
  common::ValueMsg value;
  common::VertexSchemaMsg* schema = value.mutable_valuevertexschema();
  schema->set_vertex_type_name(label);
  // Adds one entry per name, in the given order and with repeats kept; nothing but the name is set
  // on it.
  for (const std::string& name : properties) schema->add_properties()->set_property_name(name);
  return value;
}

// An edge schema of `label` with these property names, from vertices of `from` to `to`.
inline common::ValueMsg edge_schema(const std::string& label,
                                    const std::vector<std::string>& properties,
                                    const std::string& from, const std::string& to) {
  common::ValueMsg value;
  common::EdgeSchemaMsg* schema = value.mutable_valueedgeschema();
  schema->set_edge_type_name(label);
  for (const std::string& name : properties) schema->add_properties()->set_property_name(name);
  // Exactly one pair is added, so the schema connects a single source type to a single destination
  // type.
  common::VertexTypePairMsg* pair = schema->add_vertex_type_pair();
  pair->set_from_name(from);
  pair->set_to_name(to);
  return value;
}

}  // namespace zembrova::testing
