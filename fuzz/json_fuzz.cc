// JSON values inside results: the text of a Json value. What parses is the document the JSON
// library's own parser builds; it must print as a table cell, and its compact text must parse
// again to the same document. Its exact text (the jsonl form) keeps the text of every number
// that the document keeps, and parses again to the same value.
#include <algorithm>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "output/cell_text.h"
#include "support/finding.h"
#include "value/json_value.h"

namespace {

// The number tokens of valid JSON text, in order.
std::vector<std::string_view> number_tokens(std::string_view text) {
  std::vector<std::string_view> tokens;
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
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      const std::size_t end = text.find_first_not_of("0123456789.eE+-", i);
      tokens.push_back(text.substr(i, end - i));
      if (end == std::string_view::npos) break;
      i = end - 1;
    }
  }
  return tokens;
}

// Whether every token of `part` is one of `whole`, each one used once.
bool tokens_within(std::vector<std::string_view> part, std::vector<std::string_view> whole) {
  std::sort(part.begin(), part.end());
  std::sort(whole.begin(), whole.end());
  return std::includes(whole.begin(), whole.end(), part.begin(), part.end());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zembrova;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = value::JsonValue::parse(text);

  nlohmann::ordered_json library_document;
  std::string library_error;
  try {
    library_document = nlohmann::ordered_json::parse(text.begin(), text.end());
  } catch (const nlohmann::json::exception& e) {
    library_error = e.what();
  }
  if (!parsed) {
    // Nesting is measured in the text before it is parsed (also past a NUL byte, where the
    // library stops reading): a deep text is refused whatever else it holds.
    const std::string too_deep =
        "JSON nested deeper than " + std::to_string(value::kMaxJsonDepth) + " levels";
    if (parsed.error().carried() != too_deep) {
      fuzz::expect(!library_error.empty(), "refused what the JSON library parses");
      fuzz::expect(parsed.error().carried() == library_error,
                   "the error is not the JSON library's");
    }
    return 0;
  }
  fuzz::expect(library_error.empty(), "parsed what the JSON library refuses");
  fuzz::expect(parsed->document == library_document,
               "parsed to another document than the JSON library");

  const std::string compact = parsed->compact_text();
  auto again = value::JsonValue::parse(compact);
  if (!again) fuzz::finding("the compact text does not parse: " + again.error().carried());
  fuzz::expect(again->document == parsed->document, "the compact text parses to another document");
  fuzz::expect(again->compact_text() == compact, "the compact text is not stable");

  std::string exact;
  parsed->append_exact_text(exact);
  auto exact_again = value::JsonValue::parse(exact);
  if (!exact_again)
    fuzz::finding("the exact text does not parse: " + exact_again.error().carried());
  fuzz::expect(*exact_again == *parsed, "the exact text parses to another value");
  std::string exact_twice;
  exact_again->append_exact_text(exact_twice);
  fuzz::expect(exact_twice == exact, "the exact text is not stable");
  // Values of repeated keys drop out, with their numbers; otherwise every number is kept in
  // order.
  const auto exact_numbers = number_tokens(exact);
  const auto input_numbers = number_tokens(text);
  fuzz::expect(exact_numbers.size() == input_numbers.size()
                   ? exact_numbers == input_numbers
                   : tokens_within(exact_numbers, input_numbers),
               "the exact text has numbers the input does not spell so");

  const auto cell = value::Value::make<value::ValueKind::Json>(std::move(*parsed));
  fuzz::expect(output::fmt_with_label(cell, {}) == compact, "the cell shows other than the text");
  return 0;
}
