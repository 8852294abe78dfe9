#include "output/graph_cells.h"

#include "protocol/value_text.h"
#include "value/value_text.h"

namespace zembrova::output {
namespace {

using common::ValueMsg;
using value::Value;
using value::ValueKind;

// Protocol keys. A vid without either id shows as "None" in its cell, and is keyed so.
VertexId vertex_id(const common::VidMsg& vid) {
  if (vid.has_id_str()) return {true, 0, vid.id_str(), vid.label()};
  if (vid.has_id_int()) return {false, vid.id_int(), {}, vid.label()};
  return {true, 0, "None", vid.label()};
}

EdgeId edge_id(const common::EidMsg& eid) {
  return {vertex_id(eid.src_vid()), vertex_id(eid.dst_vid()), eid.label(), eid.rank()};
}

// MessagePack keys: type ids named by the label row, "None" (as in the cells) when it does not.
std::string_view label_of(std::uint32_t type_id, const value::LabelMap& labels) {
  const auto found = labels.find(type_id);
  return found == labels.end() ? std::string_view("None") : std::string_view(found->second);
}

VertexId vertex_id(const value::VertexKey& key, const value::LabelMap& labels) {
  const std::string_view label = label_of(key.type_id, labels);
  if (key.id.index() == 0) return {false, std::get<0>(key.id), {}, label};
  return {true, 0, *std::get<1>(key.id), label};
}

EdgeId edge_id(const value::EdgeKey& key, const value::LabelMap& labels) {
  return {vertex_id(key.src_vertex_key, labels), vertex_id(key.dst_vertex_key, labels),
          label_of(key.type_id, labels), key.rank};
}

template <typename Properties>
std::vector<std::string> property_names(const Properties& properties) {
  std::vector<std::string> names;
  for (const common::PropertyMsg& property : properties) names.push_back(property.property_name());
  return names;
}

}  // namespace

void GraphCells::add_batch(const Batch& batch) {
  for (std::size_t r = 0; r < batch.row_count(); ++r) {
    for (std::size_t c = 0; c < batch.cell_count(r); ++c) add(batch.value(r, c));
  }
}

void GraphCells::add(const CellValue& value) {
  if (value.message != nullptr) add_message(*value.message);
  if (value.record != nullptr) add_record(*value.record, *value.labels);
}

void GraphCells::add_message(const ValueMsg& value) {
  const auto properties = [this](const auto& values) -> const std::vector<std::string>& {
    texts_.clear();
    for (const ValueMsg& property : values) {
      protocol::append_value_text(texts_.emplace_back(), property);
    }
    return texts_;
  };
  const auto path = [this](const common::PathMsg& path) {
    if (path.has_src_vid()) graph_.add_vertex(vertex_id(path.src_vid()), Seen::kKey);
    for (const common::SubPathMsg& step : path.sub_paths()) {
      if (step.has_dst_vid()) graph_.add_vertex(vertex_id(step.dst_vid()), Seen::kKey);
      if (step.has_eid()) graph_.add_edge(edge_id(step.eid()));
    }
  };
  switch (value.object_case()) {
    case ValueMsg::kValueArray:
      for (const ValueMsg& element : value.valuearray().value()) add_message(element);
      return;
    case ValueMsg::kValueVid:
      graph_.add_vertex(vertex_id(value.valuevid()), Seen::kKey);
      return;
    case ValueMsg::kValueVertex: {
      const common::VertexMsg& vertex = value.valuevertex();
      if (!vertex.has_vid()) return;
      graph_.add_vertex(
          vertex_id(vertex.vid()),
          Seen::kWithProperties, [&]() -> const auto& { return properties(vertex.properties()); });
      return;
    }
    case ValueMsg::kValueEid:
      graph_.add_edge(edge_id(value.valueeid()));
      return;
    case ValueMsg::kValueEdge: {
      const common::EdgeMsg& edge = value.valueedge();
      if (!edge.has_eid()) return;
      graph_.add_edge(
          edge_id(edge.eid()), [&]() -> const auto& { return properties(edge.properties()); });
      return;
    }
    case ValueMsg::kValuePath:
      return path(value.valuepath());
    case ValueMsg::kValuePathWithProperty:
      return path(value.valuepathwithproperty().path());
    case ValueMsg::kValueVertexSchema:
      graph_.name_vertex_properties(value.valuevertexschema().vertex_type_name(),
                                    property_names(value.valuevertexschema().properties()));
      return;
    case ValueMsg::kValueEdgeSchema:
      graph_.name_edge_properties(value.valueedgeschema().edge_type_name(),
                                  property_names(value.valueedgeschema().properties()));
      return;
    default:
      return;
  }
}

void GraphCells::add_record(const Value& value, const value::LabelMap& labels) {
  const auto properties =
      [this](const std::vector<Value>& values) -> const std::vector<std::string>& {
    texts_.clear();
    for (const Value& property : values) value::append_text(texts_.emplace_back(), property);
    return texts_;
  };
  const auto path = [&](const value::Path& path) {
    graph_.add_vertex(vertex_id(path.source_vertex_id, labels), Seen::kKey);
    for (const value::SubPath& step : path.sub_paths) {
      graph_.add_vertex(vertex_id(step.dst_vid, labels), Seen::kKey);
      graph_.add_edge(edge_id(step.eid, labels));
    }
  };
  switch (value.kind()) {
    case ValueKind::Vector:
      for (const Value& element : value.get<ValueKind::Vector>()) add_record(element, labels);
      return;
    case ValueKind::VertexKey:
      graph_.add_vertex(vertex_id(value.get<ValueKind::VertexKey>(), labels), Seen::kKey);
      return;
    case ValueKind::Vertex: {
      const value::Vertex& vertex = value.get<ValueKind::Vertex>();
      graph_.add_vertex(
          vertex_id(vertex.vid, labels),
          Seen::kWithProperties, [&]() -> const auto& { return properties(vertex.properties); });
      return;
    }
    case ValueKind::EdgeKey:
      graph_.add_edge(edge_id(value.get<ValueKind::EdgeKey>(), labels));
      return;
    case ValueKind::Edge: {
      const value::Edge& edge = value.get<ValueKind::Edge>();
      graph_.add_edge(
          edge_id(edge.edge_id, labels), [&]() -> const auto& {
            return properties(edge.properties);
          });
      return;
    }
    case ValueKind::Path:
      return path(value.get<ValueKind::Path>());
    case ValueKind::PathWithProperty:
      return path(value.get<ValueKind::PathWithProperty>().path);
    case ValueKind::VertexSchema:
      graph_.name_vertex_properties(
          value.get<ValueKind::VertexSchema>().vertex_type_name(),
          property_names(value.get<ValueKind::VertexSchema>().properties()));
      return;
    case ValueKind::EdgeSchema:
      graph_.name_edge_properties(value.get<ValueKind::EdgeSchema>().edge_type_name(),
                                  property_names(value.get<ValueKind::EdgeSchema>().properties()));
      return;
    default:
      return;
  }
}

}  // namespace zembrova::output
