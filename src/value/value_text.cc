/*
 * Renders values and graph elements as display text, either plain or with type ids replaced by
 * names from a label map. Each public function sets up a short-lived TextWriter over an output
 * string, and a null label pointer selects the plain form. From there value() dispatches on the
 * kind and element() writes the graph records, both calling each other's helpers for nested
 * content. Text is only ever added at the end of the output string, so callers can collect many
 * values in one buffer.
 */
#include "value/value_text.h"

#include <charconv>

#include "text/float_text.h"
#include "text/unicode.h"
#include "value/decimal.h"
#include "value/json_value.h"
#include "value/timestamp.h"

namespace zembrova::value {
namespace {

constexpr const char* kBlobText = "<inplace blob value>";

// The longest 64-bit number, -9223372036854775808, takes 20 characters, so the buffer suffices and
// the error code of to_chars needs no check. A Byte of 65 is written as "65", not as the character
// 'A'.
template <typename Int>
void append_int(std::string& out, Int value) {
  char buffer[24];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  out.append(buffer, end);
}

// Writes texts into one string. With labels == nullptr it writes plain texts, otherwise
// labelled ones; values nested in elements are always written plain.
class TextWriter {
 public:
  TextWriter(std::string& out, const LabelMap* labels) : out_(out), labels_(labels) {}

  void value(const Value& v);
  // Adds no brackets of its own; callers that want them write them around the call. Nested vectors
  // therefore flatten: a vector holding the vector 1, 2 and then 3 gives "1, 2, 3". An empty list
  // writes nothing.
  void plain_list(const std::vector<Value>& values) {
    // A second writer on the same string drops the labels for everything below this point,
    // whatever mode the current writer is in.
    TextWriter plain(out_, nullptr);
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out_ += ", ";
      plain.value(values[i]);
    }
  }
  // Keeps the labels for its items and brackets every level, so the same nested vector gives "[[1,
  // 2], 3]" and an empty one "[]".
  void labelled_list(const std::vector<Value>& values) {
    out_ += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out_ += ", ";
      value(values[i]);
    }
    out_ += ']';
  }

  void id(const Id& id) {
    if (id.index() == 0) {
      append_int(out_, std::get<0>(id));
    } else {
      out_ += *std::get<1>(id);
    }
  }
  // Precondition: labels_ is not null; callers test it first. A type id absent from the map prints
  // as "None" instead of failing.
  void label(std::uint32_t type_id) {
    const auto found = labels_->find(type_id);
    out_ += found == labels_->end() ? "None" : found->second;
  }

  // Key 1 of type 3 in partition 0 gives "id: 1, partition_id: 0, type_id: 3" plain and "id: 1,
  // label: person" when the map names type 3 "person". id_length is not shown in either form.
  void element(const VertexKey& key) {
    out_ += "id: ";
    id(key.id);
    if (labels_ != nullptr) {
      out_ += ", label: ";
      label(key.type_id);
    } else {
      out_ += ", partition_id: ";
      append_int(out_, key.partition_id);
      out_ += ", type_id: ";
      append_int(out_, key.type_id);
    }
  }
  // The key follows the writer's mode while the properties go through plain_list, so a vertex key
  // stored as a property shows its type id even in labelled output.
  void element(const Vertex& vertex) {
    out_ += "vid: [";
    element(vertex.vid);
    out_ += "], properties: [";
    plain_list(vertex.properties);
    out_ += ']';
  }
  void element(const EdgeKey& key) {
    out_ += "src: [";
    element(key.src_vertex_key);
    out_ += "], dest: [";
    element(key.dst_vertex_key);
    // Both branches start with the bracket that closes "dest: [", so a change to one must keep it
    // in step with the other. The direction is not printed.
    if (labels_ != nullptr) {
      out_ += "], label: ";
      label(key.type_id);
    } else {
      out_ += "], type_id: ";
      append_int(out_, key.type_id);
    }
    out_ += ", _rank: ";
    append_int(out_, key.rank);
  }
  void element(const Edge& edge) {
    out_ += "eid: [";
    element(edge.edge_id);
    out_ += "], properties: [";
    plain_list(edge.properties);
    out_ += ']';
  }
  // A path without steps prints just its source vertex. Each step adds two lines, the edge with
  // its own endpoints and then the vertex reached. Only the labelled form opens a bracket, so only
  // it closes one.
  void element(const Path& path) {
    out_ += labels_ != nullptr ? "Path: [\n    Vertex " : "    vertex ";
    element(path.source_vertex_id);
    for (const SubPath& step : path.sub_paths) {
      out_ += "\n->  Edge   ";
      element(step.eid);
      out_ += "\n->  Vertex ";
      element(step.dst_vid);
    }
    if (labels_ != nullptr) out_ += "\n]";
  }
  void element(const PathWithProperty& path) {
    out_ += "PathWithProperty: [\npath: [\n";
    element(path.path);
    out_ += "\n], \n properties: ";
    // The list is rendered into its own string first so that it is quoted as one text, not value
    // by value.
    std::string properties;
    TextWriter(properties, nullptr).plain_list(path.properties);
    text::append_debug_quote(out_, properties);
    out_ += "\n]";
  }

 private:
  // Kinds differ only in the append method passed in. The count is stored unsigned but read back
  // as signed, so times before 1970 work: 18446744073709551615 becomes -1 and prints as 1969-12-31
  // 23:59:59.999 for a Timestamp. A count out of range writes the error's text in place of the
  // value, and the rest of the output goes on.
  void time(std::uint64_t millis, void (Timestamp::*append)(std::string&) const) {
    const auto timestamp = Timestamp::from_milli_seconds(static_cast<std::int64_t>(millis));
    if (timestamp) {
      ((*timestamp).*append)(out_);
    } else {
      out_ += timestamp.error().carried();
    }
  }
  // Content is shown only for inline blobs in labelled mode. A locator has no bytes to show, and
  // blobs among an element's properties get the placeholder because those are written plain. The
  // bytes need not be UTF-8, hence the lossy conversion.
  void blob(const BlobValue& blob) {
    const auto* inline_blob = std::get_if<InlineBlobValue>(&blob);
    if (labels_ == nullptr || inline_blob == nullptr) {
      out_ += kBlobText;
    } else {
      out_ += text::lossy_utf8(inline_blob->bytes);
    }
  }
  template <typename T>
  void number_array(const std::vector<T>& values) {
    out_ += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out_ += ", ";
      if constexpr (std::is_floating_point_v<T>) {
        // Elements use the structured float form, as the debug writer does, while lone Float and
        // Double values go through append_float_text.
        text::append_structured_float_text(out_, values[i]);
      } else {
        append_int(out_, values[i]);
      }
    }
    out_ += ']';
  }

  // Both are borrowed: the string and the map must outlive the writer.
  std::string& out_;
  const LabelMap* labels_;
};

void TextWriter::value(const Value& v) {
  // There is no default case, so a compiler that warns about unhandled enumerators points out a
  // newly added kind, which would otherwise print nothing. Schema payloads have no display text
  // and share "null" with None.
  switch (v.kind()) {
    case ValueKind::None:
    case ValueKind::GraphSchema:
    case ValueKind::VertexSchema:
    case ValueKind::EdgeSchema:
    case ValueKind::IndexSchema:
    case ValueKind::VertexTypePair:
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
      text::append_float_text(out_, v.get<ValueKind::Float>());
      return;
    case ValueKind::Double:
      text::append_float_text(out_, v.get<ValueKind::Double>());
      return;
    case ValueKind::String:
      out_ += v.get<ValueKind::String>();
      return;
    case ValueKind::Text:
      out_ += v.get<ValueKind::Text>();
      return;
    case ValueKind::Vector:
      // The mode decides the brackets as well as the labels: 1 and 2 give "[1, 2]" labelled and
      // "1, 2" plain.
      if (labels_ != nullptr) return labelled_list(v.get<ValueKind::Vector>());
      return plain_list(v.get<ValueKind::Vector>());
    case ValueKind::VertexKey:
      return element(v.get<ValueKind::VertexKey>());
    case ValueKind::Vertex:
      return element(v.get<ValueKind::Vertex>());
    case ValueKind::EdgeKey:
      return element(v.get<ValueKind::EdgeKey>());
    case ValueKind::Edge:
      return element(v.get<ValueKind::Edge>());
    case ValueKind::Path:
      return element(v.get<ValueKind::Path>());
    case ValueKind::PathWithProperty:
      return element(v.get<ValueKind::PathWithProperty>());
    case ValueKind::Uuid:
      out_ += uuid_text(v.get<ValueKind::Uuid>());
      return;
    case ValueKind::Blob:
      return blob(v.get<ValueKind::Blob>());
    case ValueKind::Timestamp:
      return time(v.get<ValueKind::Timestamp>(), &Timestamp::append_timestamp_string);
    case ValueKind::Date:
      return time(v.get<ValueKind::Date>(), &Timestamp::append_date_string);
    case ValueKind::Time:
      return time(v.get<ValueKind::Time>(), &Timestamp::append_time_string);
    case ValueKind::DateTime:
      return time(v.get<ValueKind::DateTime>(), &Timestamp::append_datetime_string);
    case ValueKind::Json:
      out_ += v.get<ValueKind::Json>().compact_text();
      return;
    case ValueKind::ArrayF32:
      return number_array(v.get<ValueKind::ArrayF32>().vals);
    case ValueKind::ArrayInt32:
      return number_array(v.get<ValueKind::ArrayInt32>().vals);
    case ValueKind::ArrayInt64:
      return number_array(v.get<ValueKind::ArrayInt64>().vals);
    case ValueKind::ArrayString: {
      const auto& values = v.get<ValueKind::ArrayString>().values;
      out_ += '[';
      for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) out_ += ", ";
        // Quoted, unlike a lone String or Text, so that a comma inside an item can be told from
        // the separator.
        text::append_debug_quote(out_, values[i]);
      }
      out_ += ']';
      return;
    }
    case ValueKind::BigDecimal:
      out_ += v.get<ValueKind::BigDecimal>().plain_text();
      return;
  }
}

// Enters at element(), where the static type picks the overload; the result equals the text of a
// Value holding the same record.
template <typename T>
std::string plain(const T& item) {
  std::string out;
  TextWriter(out, nullptr).element(item);
  return out;
}

template <typename T>
std::string labelled(const T& item, const LabelMap& labels) {
  std::string out;
  TextWriter(out, &labels).element(item);
  return out;
}

}  // namespace

void append_text(std::string& out, const Value& value) { TextWriter(out, nullptr).value(value); }

std::string to_text(const Value& value) {
  std::string out;
  append_text(out, value);
  return out;
}

// Taking the map by reference means the writer's pointer is never null, so even an empty map
// selects the labelled form, with "None" for each label.
void append_with_label(std::string& out, const Value& value, const LabelMap& labels) {
  TextWriter(out, &labels).value(value);
}

std::string fmt_with_label(const Value& value, const LabelMap& labels) {
  std::string out;
  append_with_label(out, value, labels);
  return out;
}

// No enclosing brackets, unlike the labelled variant below: an empty list gives an empty string
// here and "[]" there.
std::string fmt_value_vec(const std::vector<Value>& values) {
  std::string out;
  TextWriter(out, nullptr).plain_list(values);
  return out;
}

std::string fmt_value_vec_with_label(const std::vector<Value>& values, const LabelMap& labels) {
  std::string out;
  TextWriter(out, &labels).labelled_list(values);
  return out;
}

std::string to_text(const VertexKey& key) { return plain(key); }
std::string to_text(const Vertex& vertex) { return plain(vertex); }
std::string to_text(const EdgeKey& key) { return plain(key); }
std::string to_text(const Edge& edge) { return plain(edge); }
std::string to_text(const Path& path) { return plain(path); }
std::string to_text(const PathWithProperty& path) { return plain(path); }

std::string fmt_with_label(const VertexKey& key, const LabelMap& labels) {
  return labelled(key, labels);
}
std::string fmt_with_label(const Vertex& vertex, const LabelMap& labels) {
  return labelled(vertex, labels);
}
std::string fmt_with_label(const EdgeKey& key, const LabelMap& labels) {
  return labelled(key, labels);
}
std::string fmt_with_label(const Edge& edge, const LabelMap& labels) {
  return labelled(edge, labels);
}
std::string fmt_with_label(const Path& path, const LabelMap& labels) {
  return labelled(path, labels);
}
std::string fmt_with_label(const PathWithProperty& path, const LabelMap& labels) {
  return labelled(path, labels);
}

// Two digits for each of 16 bytes plus four hyphens make the 36 characters reserved. The hyphens
// go before bytes 4, 6, 8 and 10, giving groups of 8, 4, 4, 4 and 12 digits, with the bytes in
// stored order.
std::string uuid_text(const UuidValue& uuid) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(36);
  for (std::size_t i = 0; i < uuid.bytes.size(); ++i) {
    if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
    // High half first: byte 0x3f gives '3', then 'f'.
    out += kHex[uuid.bytes[i] >> 4];
    out += kHex[uuid.bytes[i] & 0xf];
  }
  return out;
}

}  // namespace zembrova::value
