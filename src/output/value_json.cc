/*
 * Turns a result value into JSON text appended to the caller's string. The append_json overloads
 * make a JsonWriter over that string and hand it to walk, which calls the method for the kind of
 * value it finds; list() calls walk again for its elements, so nested values recurse through the
 * same writer. The methods append straight to the shared string, so the order of their calls is
 * the order of the text.
 */
#include "output/value_json.h"

#include <google/protobuf/util/json_util.h>

#include <array>
#include <cmath>

#include "output/cell_text.h"
#include "output/value_walk.h"
#include "protocol/structured_text.h"
#include "text/byte_words.h"
#include "text/float_text.h"
#include "text/unicode.h"
#include "value/decimal.h"
#include "value/json_value.h"

namespace zembrova::output {
namespace {

using common::ValueMsg;
using value::Value;
using value::ValueKind;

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
  // Bytes from 0x80 up count too, although append_escaped copies them unchanged: they send the
  // text on to the UTF-8 check in append_json_string. 'A' itself meets none of the tests.
  return text::any_word(bytes, 'A', [](std::uint64_t word) {
    return text::any_byte_below(word, 0x20) || text::any_byte_high(word) ||
           text::any_byte_is(word, '"') || text::any_byte_is(word, '\\');
  });
}

// Copies runs of plain bytes in one piece; plain_from is where the run not copied yet starts. For
// a"b the quote at index 1 appends a, then its escape, and moves plain_from to 2; the append after
// the loop adds b. The text must be well-formed UTF-8 already.
void append_escaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  std::size_t plain_from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Where char is signed, a byte from 0x80 up would be negative and fail the test against 0x20,
    // breaking UTF-8 sequences apart.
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
  // Printed into a string of its own, so a failed conversion leaves no partial text in out. The
  // mapping writes 64-bit integers as strings, unlike integer() below.
  if (google::protobuf::util::MessageToJsonString(message, &json, options).ok()) {
    out += json;
  } else {
    // Only a message the printer cannot map (it has none) lands here; its text still shows.
    append_json_string(out, protocol::structured_text(message));
  }
}

// The visitor that writes JSON, the same for both forms.
class JsonWriter {
 public:
  explicit JsonWriter(std::string& out) : out_(out) {}

  void none() { out_ += "null"; }
  void boolean(bool value) { out_ += value ? "true" : "false"; }
  template <typename Int>
  void integer(Int value) {
    append_int(out_, value);
  }
  template <typename Float>
  void floating(Float value) {
    append_float(out_, value);
  }
  void text(std::string_view bytes) { append_json_string(out_, bytes); }

  template <typename List>
  void list(const List& values) {
    out_ += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out_ += ',';
      // Comes back to this writer with the element, which may be a list or a vertex itself.
      walk(values.item(i), *this);
    }
    out_ += ']';
  }
  void vertex_key(const KeyView& key) {
    out_ += "{\"id\":";
    switch (key.id) {
      case KeyView::Id::kNone:
        out_ += "null";
        break;
      case KeyView::Id::kNumber:
        append_int(out_, key.number);
        break;
      case KeyView::Id::kText:
        append_json_string(out_, key.text);
        break;
    }
    out_ += ",\"label\":";
    label(key.named, key.label);
    out_ += '}';
  }
  void edge_key(const EdgeKeyView& key) {
    out_ += "{\"src\":";
    vertex_key_or_null(key.has_src ? &key.src : nullptr);
    out_ += ",\"dst\":";
    vertex_key_or_null(key.has_dst ? &key.dst : nullptr);
    out_ += ",\"label\":";
    label(key.named, key.label);
    out_ += ",\"rank\":";
    append_int(out_, key.rank);
    out_ += '}';
  }
  template <typename List>
  void vertex(const KeyView* key, const List& properties) {
    out_ += "{\"vid\":";
    vertex_key_or_null(key);
    with_properties(properties);
  }
  template <typename List>
  void edge(const EdgeKeyView* key, const List& properties) {
    out_ += "{\"eid\":";
    edge_key_or_null(key);
    with_properties(properties);
  }
  template <typename Path>
  void path(const Path& path) {
    out_ += "{\"start\":";
    // Both views are reused from step to step. For an absent element step_edge and step_vertex
    // return false and leave the previous key in place, so their result decides between key and
    // null.
    KeyView vertex;
    EdgeKeyView edge;
    vertex_key_or_null(path.start(vertex) ? &vertex : nullptr);
    out_ += ",\"steps\":[";
    for (std::size_t i = 0; i < path.step_count(); ++i) {
      if (i > 0) out_ += ',';
      out_ += "{\"edge\":";
      edge_key_or_null(path.step_edge(i, edge) ? &edge : nullptr);
      out_ += ",\"vertex\":";
      vertex_key_or_null(path.step_vertex(i, vertex) ? &vertex : nullptr);
      out_ += '}';
    }
    out_ += "]}";
  }
  template <typename Path, typename List>
  void path_with_properties(const Path* path, const List& properties) {
    out_ += "{\"path\":";
    if (path != nullptr) {
      this->path(*path);
    } else {
      out_ += "null";
    }
    with_properties(properties);
  }
  template <typename Message>
  void schema(const Message& message) {
    append_message(out_, message);
  }

  // The kinds of the MessagePack form only: most are strings holding their cell texts.
  void uuid(const value::UuidValue& uuid) {
    cell_text([&] { out_ += value::uuid_text(uuid); });
  }
  void blob(const value::BlobValue& blob) {
    cell_text([&] { append_blob_text(out_, blob, /*labelled=*/true); });
  }
  void time(ValueKind kind, std::uint64_t millis) {
    cell_text([&] { append_time_text(out_, kind, millis); });
  }
  void decimal(const value::BigDecimalValue& decimal) {
    cell_text([&] { out_ += decimal.plain_text(); });
  }
  // The document goes in unquoted, as a nested JSON value rather than a string.
  void json(const value::JsonValue& json) { json.append_exact_text(out_); }
  template <typename T>
  void number_array(const std::vector<T>& values) {
    out_ += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out_ += ',';
      // The elements are bare numbers, not values walk could take. Floats need append_float for
      // the non-finite ones: 1.5 and NaN give [1.5,"NaN"].
      if constexpr (std::is_floating_point_v<T>) {
        append_float(out_, values[i]);
      } else {
        append_int(out_, values[i]);
      }
    }
    out_ += ']';
  }
  void string_array(const std::vector<std::string>& values) {
    out_ += '[';
    for (std::size_t i = 0; i < values.size(); ++i) {
      if (i > 0) out_ += ',';
      append_json_string(out_, values[i]);
    }
    out_ += ']';
  }

 private:
  // A protocol key stays named even when its label is empty, which gives an empty string; null is
  // for a type id missing from the labels.
  void label(bool named, std::string_view label) {
    if (named) {
      append_json_string(out_, label);
    } else {
      out_ += "null";
    }
  }
  void vertex_key_or_null(const KeyView* key) {
    if (key != nullptr) {
      vertex_key(*key);
    } else {
      out_ += "null";
    }
  }
  void edge_key_or_null(const EdgeKeyView* key) {
    if (key != nullptr) {
      edge_key(*key);
    } else {
      out_ += "null";
    }
  }
  // A cell text as a string. Written in its place and quoted there; only a text that needs
  // escaping is taken out and written again.
  template <typename Append>
  void cell_text(const Append& append) {
    out_ += '"';
    const std::size_t start = out_.size();
    append();
    const std::string_view written = std::string_view(out_).substr(start);
    if (!needs_json_escape(written)) {
      out_ += '"';
      return;
    }
    // The copy is needed because written points into out_, which is cut and refilled next. Cutting
    // at start - 1 drops the opening quote too, as append_json_string writes its own: after a lone
    // [ the quote is at 1, start is 2 and resize(1) leaves [.
    const std::string text(written);
    out_.resize(start - 1);
    append_json_string(out_, text);
  }
  template <typename List>
  void with_properties(const List& properties) {
    out_ += ",\"properties\":";
    list(properties);
    out_ += '}';
  }

  std::string& out_;
};

}  // namespace

void append_json(std::string& out, const ValueMsg& value) {
  JsonWriter writer(out);
  walk(value, writer);
}

void append_json(std::string& out, const protocol::ScalarValue& value) {
  JsonWriter writer(out);
  walk(value, writer);
}

void append_json(std::string& out, const Value& value, const value::LabelMap& labels) {
  JsonWriter writer(out);
  walk(RecordCell{value, labels}, writer);
}

// Scans first, so that plain ASCII is copied without a UTF-8 check. A text with é fails the scan
// for its high bytes, passes is_utf8 and keeps them in append_escaped. Ill-formed text is repaired
// before escaping, which does not look at sequences. An empty text gives two quotes.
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
