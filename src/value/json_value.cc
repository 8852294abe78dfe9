#include "value/json_value.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <vector>

namespace zembrova::value {
namespace {

using Json = nlohmann::ordered_json;

// The deepest nesting of arrays and objects in the text, outside strings. Cheap enough to run
// before the parser, which would otherwise build documents that cannot be printed safely.
int nesting_depth(std::string_view text) {
  int depth = 0;
  int deepest = 0;
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      if (c == '\\') {
        ++i;
      } else if (c == '"') {
        in_string = false;
      }
    } else if (c == '"') {
      in_string = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest;
}

// Receives the parser's events (nlohmann::json::sax_parse) and builds the document as the
// library's own DOM parser does: of repeated keys in an object, the last value wins at the first
// key's place. Beside the document it writes each number's text in the form that
// JsonValue::number_texts_ describes, in the order of the input, which is the document's order
// unless a repeated key replaced a value. Given no texts to write, it puts each number's text in
// the document instead, as a binary value, so that the texts can be read in the document's order.
class DocumentBuilder {
 public:
  DocumentBuilder(Json& root, std::string* number_texts) : root_(root), texts_(number_texts) {}

  bool null() { return scalar(nullptr); }
  bool boolean(bool value) { return scalar(value); }
  // Integers arrive without their text, which in range is their digits: a zero of the signed
  // kind can only have been "-0".
  bool number_integer(std::int64_t value) { return number(value, value == 0 ? "-0" : ""); }
  bool number_unsigned(std::uint64_t value) { return number(value, ""); }
  bool number_float(double value, const std::string& text) { return number(value, text); }
  bool string(std::string& value) { return scalar(value); }
  // JSON text has no binary values; the parser interface asks for the event all the same.
  bool binary(Json::binary_t& value) { return scalar(std::move(value)); }

  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool key(std::string& name) {
    Json::object_t& members = containers_.back()->get_ref<Json::object_t&>();
    const auto [member, added] = members.emplace(name, nullptr);
    member_ = &member->second;
    repeated_key_ = repeated_key_ || !added;
    return true;
  }
  bool end_object() { return close(); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool end_array() { return close(); }

  template <typename Exception>
  bool parse_error(std::size_t, const std::string&, const Exception& error) {
    error_ = error.what();
    return false;
  }

  const std::string& error() const { return error_; }
  bool repeated_key() const { return repeated_key_; }

 private:
  template <typename V>
  bool number(V value, std::string_view text) {
    if (texts_ == nullptr) return scalar(Json::binary({text.begin(), text.end()}));
    *texts_ += text;
    *texts_ += ',';
    return scalar(value);
  }
  template <typename V>
  Json* place(V&& value) {
    if (containers_.empty()) {
      root_ = Json(std::forward<V>(value));
      return &root_;
    }
    Json& container = *containers_.back();
    if (container.is_array()) {
      Json::array_t& elements = container.get_ref<Json::array_t&>();
      elements.emplace_back(std::forward<V>(value));
      return &elements.back();
    }
    *member_ = Json(std::forward<V>(value));
    return member_;
  }
  template <typename V>
  bool scalar(V&& value) {
    place(std::forward<V>(value));
    return true;
  }
  bool open(Json::value_t kind) {
    containers_.push_back(place(kind));
    return true;
  }
  bool close() {
    containers_.pop_back();
    return true;
  }

  Json& root_;
  std::string* texts_;
  std::vector<Json*> containers_;  // the open arrays and objects, innermost last
  Json* member_ = nullptr;         // the member whose value comes next
  bool repeated_key_ = false;
  std::string error_;
};

// Appends the number texts that a DocumentBuilder without texts put in `tree`, in order.
void append_number_texts(const Json& tree, std::string& out) {
  if (tree.is_binary()) {
    const Json::binary_t& text = tree.get_binary();
    out.append(text.begin(), text.end());
    out += ',';
  } else if (tree.is_structured()) {
    for (const Json& element : tree) append_number_texts(element, out);
  }
}

// Where the string ends (past its closing quote) whose characters begin at `from` in compact
// JSON text. A quote ends it unless an odd number of backslashes escapes it.
std::size_t string_end(std::string_view json, std::size_t from) {
  for (;;) {
    const std::size_t quote = json.find('"', from);
    std::size_t backslashes = 0;
    while (json[quote - 1 - backslashes] == '\\') ++backslashes;
    if (backslashes % 2 == 0) return quote + 1;
    from = quote + 1;
  }
}

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The characters of JSON numbers, as a table: numbers are skipped one look-up per byte.
constexpr auto kNumberChars = [] {
  std::array<bool, 256> table{};
  for (const char c : std::string_view("0123456789.eE+-")) {
    table[static_cast<unsigned char>(c)] = true;
  }
  return table;
}();

}  // namespace

Result<JsonValue> JsonValue::parse(std::string_view text) {
  if (nesting_depth(text) > kMaxJsonDepth) {
    return fail(ErrorKind::InvalidJSON,
                "JSON nested deeper than " + std::to_string(kMaxJsonDepth) + " levels");
  }
  JsonValue parsed;
  DocumentBuilder builder(parsed.document, &parsed.number_texts_);
  if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
    return fail(ErrorKind::InvalidJSON, builder.error());
  }
  if (builder.repeated_key()) {
    // The texts of replaced values stand among the others: read the texts again, from a tree
    // built the same way, in which they are gone. The text parsed once, so it parses again.
    Json texts_tree;
    DocumentBuilder texts_builder(texts_tree, nullptr);
    Json::sax_parse(text.begin(), text.end(), &texts_builder);
    parsed.number_texts_.clear();
    append_number_texts(texts_tree, parsed.number_texts_);
  }
  // The empty texts at the end are left out. The texts grew as they came: a large document
  // would keep up to as much room again as they take.
  std::string& texts = parsed.number_texts_;
  texts.erase(texts.find_last_not_of(',') + 1);
  texts.shrink_to_fit();
  return parsed;
}

std::string JsonValue::compact_text() const {
  return document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void JsonValue::append_exact_text(std::string& out) const {
  const std::string compact = compact_text();
  const std::string_view json = compact;
  std::size_t copied = 0;     // json[0, copied) is in `out`
  std::size_t next_text = 0;  // where the text of the next number begins in number_texts_
  std::size_t i = 0;
  while (i < json.size() && next_text < number_texts_.size()) {
    const char c = json[i];
    if (c == '"') {
      i = string_end(json, i + 1);
      continue;
    }
    if (c != '-' && !is_digit(c)) {
      ++i;
      continue;
    }
    std::size_t number_end = i + 1;
    while (number_end < json.size() && kNumberChars[static_cast<unsigned char>(json[number_end])]) {
      ++number_end;
    }
    const std::size_t text_end = std::min(number_texts_.find(',', next_text), number_texts_.size());
    if (text_end > next_text) {
      out.append(json, copied, i - copied);
      out.append(number_texts_, next_text, text_end - next_text);
      copied = number_end;
    }
    next_text = text_end + 1;
    i = number_end;
  }
  out.append(json, copied);
}

}  // namespace zembrova::value
