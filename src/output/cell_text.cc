/*
 * Turns result values into text by walking each one with a visitor, TextWriter, whose wording
 * comes from one of three constant columns of TextRules. A public function picks the column, pairs
 * a record value with its labels, and hands both to append or text_of, where walk calls back the
 * writer's method for the kind it finds. Lists come back through items, which walks each value
 * with the same writer, while the properties of vertices, edges and paths go to a writer of the
 * column's nested rules. The text is appended to the caller's string as it is found, with no
 * separate result to merge.
 */
#include "output/cell_text.h"

#include <string_view>

#include "protocol/structured_text.h"
#include "text/float_text.h"
#include "text/unicode.h"
#include "value/decimal.h"
#include "value/json_value.h"
#include "value/timestamp.h"

namespace zembrova::output {
namespace {

// Where the forms' texts differ, one column per form and flavour (see cell_text.h).
struct TextRules {
  std::string_view none;        // no value (and, unless schema_text, a schema value)
  bool check_utf8;              // texts may hold ill-formed UTF-8 (MessagePack texts are checked
                                // when decoded)
  bool bracket_lists;           // "[1, 2]" rather than "1, 2"
  bool key_labels;              // "label: <name>" rather than "partition_id: .., type_id: .."
  std::string_view rank;        // before an edge key's rank
  std::string_view path_start;  // before a path's first vertex
  bool wrap_path;               // a path value as "Path: [\n<path>\n]"
  bool wrap_inner_path;         // the same inside a path with properties
  // Opens with the bracket that closes "path: [", which path_with_properties has written itself,
  // so this string and path_properties_close must balance the two brackets opened there.
  std::string_view path_properties;        // after a path with properties' path
  bool quote_path_properties;              // its properties in quoted string form
  std::string_view path_properties_close;  // after them
  bool schema_text;                        // schema values in the structured text form
  bool inline_blob_bytes;                  // an inline blob as its bytes (the labelled text)
  // A pointer, so that a column can name itself. Each chain of nested columns ends in one that
  // does, which keeps the number of TextWriter types finite.
  const TextRules* nested;                 // the rules of values nested in elements
};

constexpr TextRules kProtocolText{.none = "None",
                                  .check_utf8 = true,
                                  .bracket_lists = false,
                                  .key_labels = true,
                                  .rank = ", rank: ",
                                  .path_start = "    Vertex ",
                                  .wrap_path = true,
                                  .wrap_inner_path = false,
                                  .path_properties = "\n], \nproperties: [",
                                  .quote_path_properties = false,
                                  .path_properties_close = "]\n]",
                                  .schema_text = true,
                                  .inline_blob_bytes = false,
                                  .nested = &kProtocolText};

// Serves twice, as the text of plain values and as the nested column of the labelled text, so a
// change here also shows inside the properties of labelled cells.
constexpr TextRules kRecordPlainText{.none = "null",
                                     .check_utf8 = false,
                                     .bracket_lists = false,
                                     .key_labels = false,
                                     .rank = ", _rank: ",
                                     .path_start = "    vertex ",
                                     .wrap_path = false,
                                     .wrap_inner_path = false,
                                     .path_properties = "\n], \n properties: ",
                                     .quote_path_properties = true,
                                     .path_properties_close = "\n]",
                                     .schema_text = false,
                                     .inline_blob_bytes = false,
                                     .nested = &kRecordPlainText};

// Nested values leave this column for the plain one: a list cell reads "[1, 2]", but the same list
// as a vertex property reads "1, 2".
constexpr TextRules kRecordLabelledText{.none = "null",
                                        .check_utf8 = false,
                                        .bracket_lists = true,
                                        .key_labels = true,
                                        .rank = ", _rank: ",
                                        .path_start = "    Vertex ",
                                        .wrap_path = true,
                                        .wrap_inner_path = true,
                                        .path_properties = "\n], \n properties: ",
                                        .quote_path_properties = true,
                                        .path_properties_close = "\n]",
                                        .schema_text = false,
                                        .inline_blob_bytes = true,
                                        .nested = &kRecordPlainText};

constexpr std::string_view kBlobText = "<inplace blob value>";

// The visitor that writes texts by one column of rules, a template argument: the rules are
// constants in the code of each column, not a branch per cell.
template <const TextRules& kRules>
class TextWriter {
 public:
  // Keeps a reference, so the string must outlive the writer. Nested writers get the same string,
  // which puts their text in the right place without a copy.
  explicit TextWriter(std::string& out) : out_(out) {}

  void none() { out_ += kRules.none; }
  void boolean(bool value) { out_ += value ? "true" : "false"; }
  template <typename Int>
  void integer(Int value) {
    append_int(out_, value);
  }
  template <typename Float>
  void floating(Float value) {
    text::append_float_text(out_, value);
  }
  void text(std::string_view bytes) {
    if (!kRules.check_utf8 || text::is_utf8(bytes)) {
      out_ += bytes;
    } else {
      out_ += text::lossy_utf8(bytes);
    }
  }

  // An inner list comes back here through items and is bracketed again, giving "[1, [2, 3]]";
  // without bracket_lists the same value flattens to "1, 2, 3".
  template <typename List>
  void list(const List& values) {
    if (kRules.bracket_lists) out_ += '[';
    items(values);
    if (kRules.bracket_lists) out_ += ']';
  }

  void vertex_key(const KeyView& key) {
    out_ += "id: ";
    // There is no default: an Id added to KeyView needs its own case, or nothing would follow "id:
    // ". Text ids go through text() and so follow the column's UTF-8 rule.
    switch (key.id) {
      case KeyView::Id::kNone:
        out_ += "None";
        break;
      case KeyView::Id::kNumber:
        append_int(out_, key.number);
        break;
      case KeyView::Id::kText:
        text(key.text);
        break;
    }
    if (kRules.key_labels) {
      out_ += ", label: ";
      label(key.named, key.label);
    } else {
      out_ += ", partition_id: ";
      append_int(out_, key.partition_id);
      out_ += ", type_id: ";
      append_int(out_, key.type_id);
    }
  }
  // An end the key does not have is passed on as a null pointer and reads "None", as in "src: [id:
  // 1, label: a], dest: [None], label: b, rank: 0" in the protocol column.
  void edge_key(const EdgeKeyView& key) {
    out_ += "src: [";
    vertex_key_or_none(key.has_src ? &key.src : nullptr);
    out_ += "], dest: [";
    vertex_key_or_none(key.has_dst ? &key.dst : nullptr);
    if (kRules.key_labels) {
      out_ += "], label: ";
      label(key.named, key.label);
    } else {
      out_ += "], type_id: ";
      append_int(out_, key.type_id);
    }
    out_ += kRules.rank;
    append_int(out_, key.rank);
  }
  template <typename List>
  void vertex(const KeyView* key, const List& properties) {
    out_ += "vid: [";
    vertex_key_or_none(key);
    out_ += "], properties: [";
    // The properties follow the nested column, not this one, while the brackets around them are
    // fixed text and appear even when there are none.
    TextWriter<*kRules.nested>(out_).items(properties);
    out_ += ']';
  }
  template <typename List>
  void edge(const EdgeKeyView* key, const List& properties) {
    out_ += "eid: [";
    if (key != nullptr) {
      edge_key(*key);
    } else {
      out_ += "None";
    }
    out_ += "], properties: [";
    TextWriter<*kRules.nested>(out_).items(properties);
    out_ += ']';
  }
  template <typename Path>
  void path(const Path& path) {
    // The wrapper is an argument because one column may wrap a path value and not the path inside
    // a path with properties, as the protocol column does.
    path_value(path, kRules.wrap_path);
  }
  template <typename Path, typename List>
  void path_with_properties(const Path* path, const List& properties) {
    out_ += "PathWithProperty: [\npath: [\n";
    if (path != nullptr) {
      path_value(*path, kRules.wrap_inner_path);
    } else {
      out_ += "None";
    }
    out_ += kRules.path_properties;
    // The quotes enclose the joined properties as one string, so the text is built aside and then
    // quoted whole: 1 and 2 become "1, 2" in a single pair of quotes.
    if (kRules.quote_path_properties) {
      std::string joined;
      TextWriter<*kRules.nested>(joined).items(properties);
      text::append_debug_quote(out_, joined);
    } else {
      TextWriter<*kRules.nested>(out_).items(properties);
    }
    out_ += kRules.path_properties_close;
  }
  template <typename Message>
  void schema(const Message& message) {
    // Without schema_text a schema value reads the same as no value, "null" in both record
    // columns.
    if (kRules.schema_text) {
      out_ += protocol::structured_text(message);
    } else {
      out_ += kRules.none;
    }
  }

  // The kinds of the MessagePack form only.
  void uuid(const value::UuidValue& uuid) { out_ += value::uuid_text(uuid); }
  void blob(const value::BlobValue& blob) {
    append_blob_text(out_, blob, kRules.inline_blob_bytes);
  }
  void time(value::ValueKind kind, std::uint64_t millis) { append_time_text(out_, kind, millis); }
  void json(const value::JsonValue& json) { out_ += json.compact_text(); }
  void decimal(const value::BigDecimalValue& decimal) { out_ += decimal.plain_text(); }
  template <typename T>
  void number_array(const std::vector<T>& values) {
    // Brackets are written here whatever bracket_lists says, unlike in list().
    out_ += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out_ += ", ";
      if constexpr (std::is_floating_point_v<T>) {
        // Floats in an array use another spelling function than floating(), so a change to one
        // does not carry over to the other.
        text::append_structured_float_text(out_, values[i]);
      } else {
        append_int(out_, values[i]);
      }
    }
    out_ += ']';
  }
  void string_array(const std::vector<std::string>& values) {
    out_ += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out_ += ", ";
      // Quoting keeps the separator distinct from a comma in the data: one string "a, b" does not
      // look like the two strings "a" and "b".
      text::append_debug_quote(out_, values[i]);
    }
    out_ += ']';
  }

  // The texts of the values joined with ", ".
  template <typename List>
  void items(const List& values) {
    // The separator goes before each value but the first, so an empty list adds nothing. Passing
    // *this keeps the values in this column; callers that want the nested rules make a writer of
    // that column first.
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out_ += ", ";
      walk(values.item(i), *this);
    }
  }

 private:
  void label(bool named, std::string_view label) { out_ += named ? label : "None"; }
  // A missing key reads "None" in every column, even where no value reads "null"; label() does the
  // same for an unnamed label.
  void vertex_key_or_none(const KeyView* key) {
    if (key != nullptr) {
      vertex_key(*key);
    } else {
      out_ += "None";
    }
  }
  template <typename Path>
  void path_value(const Path& path, bool wrap) {
    if (wrap) out_ += "Path: [\n";
    out_ += kRules.path_start;
    // Both views are reused from step to step and read only when the call that fills them returns
    // true, so a missing key cannot show the key of an earlier step. A path of no steps is its
    // start vertex alone.
    KeyView vertex;
    EdgeKeyView edge;
    vertex_key_or_none(path.start(vertex) ? &vertex : nullptr);
    for (std::size_t i = 0; i < path.step_count(); ++i) {
      out_ += "\n->  Edge   ";
      if (path.step_edge(i, edge)) {
        edge_key(edge);
      } else {
        out_ += "None";
      }
      out_ += "\n->  Vertex ";
      vertex_key_or_none(path.step_vertex(i, vertex) ? &vertex : nullptr);
    }
    if (wrap) out_ += "\n]";
  }

  std::string& out_;
};

// The column is chosen at compile time, so a writer costs one reference and can be made anew for
// each cell.
template <const TextRules& kRules, typename Cell>
void append(std::string& out, const Cell& cell) {
  TextWriter<kRules> writer(out);
  walk(cell, writer);
}

template <const TextRules& kRules, typename Cell>
std::string text_of(const Cell& cell) {
  std::string out;
  append<kRules>(out, cell);
  return out;
}

}  // namespace

void append_time_text(std::string& out, value::ValueKind kind, std::uint64_t millis) {
  // The cast makes a count of 2^63 or more negative. A time that cannot be represented does not
  // fail the cell: the text carried by the error takes its place.
  const auto timestamp = value::Timestamp::from_milli_seconds(static_cast<std::int64_t>(millis));
  if (!timestamp) {
    out += timestamp.error().carried();
    return;
  }
  switch (kind) {
    case value::ValueKind::Date:
      return timestamp->append_date_string(out);
    case value::ValueKind::Time:
      return timestamp->append_time_string(out);
    case value::ValueKind::DateTime:
      return timestamp->append_datetime_string(out);
    // Timestamp has no case of its own and lands here, as would a kind that is not a time.
    default:
      return timestamp->append_timestamp_string(out);
  }
}

void append_blob_text(std::string& out, const value::BlobValue& blob, bool labelled) {
  // Null when the blob holds another alternative, which then gets the placeholder even in the
  // labelled text.
  const auto* inline_blob = std::get_if<value::InlineBlobValue>(&blob);
  if (labelled && inline_blob != nullptr) {
    // Blob bytes need not be text, so they are repaired here whatever the column's check_utf8
    // says.
    out += text::lossy_utf8(inline_blob->bytes);
  } else {
    out += kBlobText;
  }
}

void append_value_text(std::string& out, const common::ValueMsg& value) {
  append<kProtocolText>(out, value);
}

void append_value_text(std::string& out, const protocol::ScalarValue& value) {
  append<kProtocolText>(out, value);
}

std::string value_text(const common::ValueMsg& value) { return text_of<kProtocolText>(value); }

void append_with_label(std::string& out, const value::Value& value, const value::LabelMap& labels) {
  append<kRecordLabelledText>(out, RecordCell{value, labels});
}

std::string fmt_with_label(const value::Value& value, const value::LabelMap& labels) {
  return text_of<kRecordLabelledText>(RecordCell{value, labels});
}

void append_plain_text(std::string& out, const value::Value& value) {
  // An empty map is enough: the plain column writes partition and type ids, never labels, and
  // nests only itself.
  const value::LabelMap no_labels;
  append<kRecordPlainText>(out, RecordCell{value, no_labels});
}

std::string to_text(const value::Value& value) {
  std::string out;
  append_plain_text(out, value);
  return out;
}

void append_nested_text(std::string& out, const common::ValueMsg& value) {
  // Taken from the column rather than named, so that this text stays the one vertex and edge give
  // their properties.
  append<*kProtocolText.nested>(out, value);
}

void append_nested_text(std::string& out, RecordCell cell) {
  append<*kRecordLabelledText.nested>(out, cell);
}

std::string fmt_value_vec(const google::protobuf::RepeatedPtrField<common::ValueMsg>& values) {
  std::string out;
  // Calls items rather than list, so the outermost values get no brackets whatever the column.
  TextWriter<kProtocolText>(out).items(ProtocolList{values});
  return out;
}

std::string fmt_value_vec(const std::vector<value::Value>& values) {
  const value::LabelMap no_labels;
  std::string out;
  TextWriter<kRecordPlainText>(out).items(RecordList{values, no_labels});
  return out;
}

std::string fmt_value_vec_with_label(const std::vector<value::Value>& values,
                                     const value::LabelMap& labels) {
  std::string out;
  // Goes through list, whose brackets this column turns on, so no values give "[]" rather than an
  // empty string.
  TextWriter<kRecordLabelledText>(out).list(RecordList{values, labels});
  return out;
}

}  // namespace zembrova::output
