/*
 * Builds the cell text of protocol values by appending to one string that is passed down through
 * all helpers. append_value picks the form from the variant that is set and calls itself through
 * append_values for arrays and property lists, while edges and paths are composed from the vertex
 * and edge id helpers. Schema values are left to structured_text. append_scalar_text repeats the
 * scalar cases for values read without a message, so the two switches must change together or a
 * cell's text would depend on how it was read.
 */
#include "protocol/value_text.h"

#include <charconv>

#include "protocol/structured_text.h"
#include "text/float_text.h"
#include "text/unicode.h"

namespace zembrova::protocol {
namespace {

using common::ValueMsg;

// Byte strings are expected to hold UTF-8; anything else is shown with replacement characters.
void append_bytes_text(std::string& out, std::string_view bytes) {
  if (text::is_utf8(bytes)) {
    out += bytes;
  } else {
    out += text::lossy_utf8(bytes);
  }
}

template <typename Int>
void append_integer(std::string& out, Int value) {
  // The longest 64-bit values take 20 characters, sign included, so to_chars cannot run out of
  // room. It writes no terminator; the returned pointer marks the end.
  char buffer[24];
  out.append(buffer, std::to_chars(buffer, buffer + sizeof buffer, value).ptr);
}

// Declared ahead because append_values and append_value call each other.
void append_value(std::string& out, const ValueMsg& value);

// Nested arrays add no brackets of their own, so an array holding 1 and the array 2, 3 reads "1,
// 2, 3".
void append_values(std::string& out, const google::protobuf::RepeatedPtrField<ValueMsg>& values) {
  for (int i = 0; i < values.size(); ++i) {
    if (i > 0) out += ", ";
    append_value(out, values.Get(i));
  }
}

void append_vid(std::string& out, const common::VidMsg& vid) {
  out += "id: ";
  // Goes by presence, not content, so an integer id of 0 prints as "0" and not as "None". An id of
  // 7 with the label person gives "id: 7, label: person".
  if (vid.has_id_str()) {
    append_bytes_text(out, vid.id_str());
  } else if (vid.has_id_int()) {
    out += std::to_string(vid.id_int());
  } else {
    out += "None";
  }
  out += ", label: ";
  out += vid.label();
}

// Writes "None" for an absent element.
void append_vid_or_none(std::string& out, bool present, const common::VidMsg& vid) {
  if (present) {
    append_vid(out, vid);
  } else {
    out += "None";
  }
}

// Label and rank are written even when unset: an empty message gives "src: [None], dest: [None],
// label: , rank: 0".
void append_eid(std::string& out, const common::EidMsg& eid) {
  out += "src: [";
  append_vid_or_none(out, eid.has_src_vid(), eid.src_vid());
  out += "], dest: [";
  append_vid_or_none(out, eid.has_dst_vid(), eid.dst_vid());
  out += "], label: ";
  out += eid.label();
  out += ", rank: ";
  out += std::to_string(eid.rank());
}

void append_eid_or_none(std::string& out, bool present, const common::EidMsg& eid) {
  if (present) {
    append_eid(out, eid);
  } else {
    out += "None";
  }
}

// The four leading spaces are as wide as "->  ", which lines up the words below them. Every part
// after the first brings its own line break in front, so the text ends without one and callers add
// theirs. Two steps make five lines: the source, then an edge and a vertex for each step.
void append_path(std::string& out, const common::PathMsg& path) {
  out += "    Vertex ";
  append_vid_or_none(out, path.has_src_vid(), path.src_vid());
  for (const auto& step : path.sub_paths()) {
    out += "\n->  Edge   ";
    append_eid_or_none(out, step.has_eid(), step.eid());
    out += "\n->  Vertex ";
    append_vid_or_none(out, step.has_dst_vid(), step.dst_vid());
  }
}

void append_value(std::string& out, const ValueMsg& value) {
  // There is no default case, so a compiler can warn when a new variant has no text.
  switch (value.object_case()) {
    case ValueMsg::OBJECT_NOT_SET:
      out += "None";
      return;
    case ValueMsg::kValueBool:
      out += value.valuebool() ? "true" : "false";
      return;
    case ValueMsg::kValueStr:
      append_bytes_text(out, value.valuestr());
      return;
    case ValueMsg::kValueFloat:
      text::append_float_text(out, value.valuefloat());
      return;
    case ValueMsg::kValueDouble:
      text::append_float_text(out, value.valuedouble());
      return;
    case ValueMsg::kValueI32:
      append_integer(out, value.valuei32());
      return;
    case ValueMsg::kValueI64:
      append_integer(out, value.valuei64());
      return;
    case ValueMsg::kValueU64:
      append_integer(out, value.valueu64());
      return;
    case ValueMsg::kValueU32:
      append_integer(out, value.valueu32());
      return;
    case ValueMsg::kValueArray:
      append_values(out, value.valuearray().value());
      return;
    case ValueMsg::kValueVid:
      append_vid(out, value.valuevid());
      return;
    case ValueMsg::kValueVertex: {
      const auto& vertex = value.valuevertex();
      out += "vid: [";
      append_vid_or_none(out, vertex.has_vid(), vertex.vid());
      out += "], properties: [";
      append_values(out, vertex.properties());
      out += "]";
      return;
    }
    case ValueMsg::kValueEdge: {
      const auto& edge = value.valueedge();
      out += "eid: [";
      append_eid_or_none(out, edge.has_eid(), edge.eid());
      out += "], properties: [";
      append_values(out, edge.properties());
      out += "]";
      return;
    }
    case ValueMsg::kValueEid:
      append_eid(out, value.valueeid());
      return;
    case ValueMsg::kValuePath:
      out += "Path: [\n";
      append_path(out, value.valuepath());
      out += "\n]";
      return;
    case ValueMsg::kValuePathWithProperty: {
      const auto& with_property = value.valuepathwithproperty();
      out += "PathWithProperty: [\npath: [\n";
      // The path is a field of its own here and may be absent, whereas for ValuePath the variant
      // being set already means there is a path.
      if (with_property.has_path()) {
        append_path(out, with_property.path());
      } else {
        out += "None";
      }
      out += "\n], \nproperties: [";
      append_values(out, with_property.properties());
      out += "]\n]";
      return;
    }
    case ValueMsg::kValueGraphSchema:
      // The structured form begins at indentation 0 and spans several lines, so a schema cell is
      // multi-line.
      out += structured_text(value.valuegraphschema());
      return;
    case ValueMsg::kValueVertexSchema:
      out += structured_text(value.valuevertexschema());
      return;
    case ValueMsg::kValueEdgeSchema:
      out += structured_text(value.valueedgeschema());
      return;
    case ValueMsg::kValueIndexSchema:
      out += structured_text(value.valueindexschema());
      return;
    case ValueMsg::kValueVertexTypePair:
      out += structured_text(value.valuevertextypepair());
      return;
  }
}

}  // namespace

// Needs no message, which is what lets CellReader::append_text skip building one. An unset or
// non-scalar variant adds nothing, not "None"; read_scalar does not report success for those.
void append_scalar_text(std::string& out, const ScalarValue& value) {
  switch (value.variant) {
    case ValueMsg::kValueBool:
      out += value.boolean() ? "true" : "false";
      return;
    case ValueMsg::kValueStr:
      append_bytes_text(out, value.bytes);
      return;
    case ValueMsg::kValueFloat:
      text::append_float_text(out, value.float32());
      return;
    case ValueMsg::kValueDouble:
      text::append_float_text(out, value.float64());
      return;
    case ValueMsg::kValueI32:
      // The accessor narrows the 64-bit varint first: -5 is held as 18446744073709551611, and its
      // low 32 bits give -5 again.
      append_integer(out, value.int32());
      return;
    case ValueMsg::kValueI64:
      append_integer(out, value.int64());
      return;
    case ValueMsg::kValueU64:
      // Already the full unsigned value, so it is printed without conversion.
      append_integer(out, value.number);
      return;
    case ValueMsg::kValueU32:
      append_integer(out, value.uint32());
      return;
    default:
      return;
  }
}

std::string value_text(const ValueMsg& value) {
  std::string out;
  append_value(out, value);
  return out;
}

void append_value_text(std::string& out, const ValueMsg& value) { append_value(out, value); }

std::string fmt_value_vec(const google::protobuf::RepeatedPtrField<ValueMsg>& values) {
  std::string out;
  append_values(out, values);
  return out;
}

std::string vid_text(const common::VidMsg& vid) {
  std::string out;
  append_vid(out, vid);
  return out;
}

std::string eid_text(const common::EidMsg& eid) {
  std::string out;
  append_eid(out, eid);
  return out;
}

std::string path_text(const common::PathMsg& path) {
  std::string out;
  append_path(out, path);
  return out;
}

}  // namespace zembrova::protocol
