// JSON values inside results: the text of a Json value. What parses must print as a table cell,
// and its compact text must parse again to the same document.
#include <cstdint>
#include <string>

#include "support/finding.h"
#include "value/json_value.h"
#include "value/value_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zembrova;
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  auto parsed = value::JsonValue::parse(text);
  if (!parsed) return 0;
  const std::string compact = parsed->compact_text();
  auto again = value::JsonValue::parse(compact);
  if (!again) fuzz::finding("the compact text does not parse: " + again.error().carried());
  fuzz::expect(again->document == parsed->document, "the compact text parses to another document");
  fuzz::expect(again->compact_text() == compact, "the compact text is not stable");
  const auto cell = value::Value::make<value::ValueKind::Json>(std::move(*parsed));
  fuzz::expect(value::fmt_with_label(cell, {}) == compact, "the cell shows other than the text");
  return 0;
}
