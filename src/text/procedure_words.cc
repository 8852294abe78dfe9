#include "text/procedure_words.h"

#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <array>
#include <string>

#include "text/statement_scanner.h"
#include "text/unicode.h"

namespace zembrova::text {
namespace {

struct FirstWord {
  ProcedureForm form;
  std::string_view word;
};
constexpr std::array<FirstWord, 2> kFirstWords = {{
    {ProcedureForm::kDefinition, "CREATE"},
    {ProcedureForm::kCall, "CALL"},
}};
constexpr std::string_view kSecondWord = "PROC";
// The first letter of both first words, in lower case.
constexpr char kFirstLetter = 'c';
static_assert(kFirstWords[0].word[0] == 'C' && kFirstWords[1].word[0] == 'C');

// The end of the run of white space code points at `at` (`at` itself when there is none).
std::size_t white_space_end(std::string_view text, std::size_t at) {
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
  const auto length = static_cast<std::int32_t>(text.size());
  auto next = static_cast<std::int32_t>(at);
  std::size_t end = at;
  while (next < length) {
    UChar32 cp;
    U8_NEXT(bytes, next, length, cp);
    if (cp < 0 || !is_white_space(static_cast<char32_t>(cp))) break;
    end = static_cast<std::size_t>(next);
  }
  return end;
}

}  // namespace

std::optional<std::size_t> upper_match_end(std::string_view text, std::size_t at,
                                           std::string_view keyword) {
  while (!keyword.empty()) {
    if (at >= text.size()) return std::nullopt;
    const auto byte = static_cast<unsigned char>(text[at]);
    if (byte < 0x80) {
      if (static_cast<char>(byte >= 'a' && byte <= 'z' ? byte - 'a' + 'A' : byte) != keyword[0]) {
        return std::nullopt;
      }
      keyword.remove_prefix(1);
      ++at;
      continue;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text.data());
    auto next = static_cast<std::int32_t>(at);
    UChar32 cp;
    U8_NEXT(bytes, next, static_cast<std::int32_t>(text.size()), cp);
    // A code point that upper-cases to itself is no ASCII letter; most (CJK) are so, and this
    // spares them the upper-casing.
    if (cp < 0 || !u_hasBinaryProperty(cp, UCHAR_CHANGES_WHEN_UPPERCASED)) return std::nullopt;
    const std::string upper = to_upper(text.substr(at, static_cast<std::size_t>(next) - at));
    if (!keyword.starts_with(upper)) return std::nullopt;
    keyword.remove_prefix(upper.size());
    at = static_cast<std::size_t>(next);
  }
  return at;
}

std::vector<ProcedureWords> find_procedure_words(std::string_view plain) {
  std::vector<ProcedureWords> found;
  for (std::size_t at = 0; at < plain.size();) {
    // Most bytes begin no first word: an ASCII byte only as its first letter does, and no byte
    // inside a code point does.
    if (const auto byte = static_cast<unsigned char>(plain[at]);
        byte < 0x80 ? (byte | 0x20) != kFirstLetter : byte < 0xc0) {
      ++at;
      continue;
    }
    std::optional<ProcedureWords> words;
    for (const FirstWord& first : kFirstWords) {
      const std::optional<std::size_t> first_end = upper_match_end(plain, at, first.word);
      if (!first_end) continue;
      const std::size_t second_begin = white_space_end(plain, *first_end);
      if (second_begin == *first_end) continue;
      if (const std::optional<std::size_t> end =
              upper_match_end(plain, second_begin, kSecondWord)) {
        words = ProcedureWords{first.form, at, *first_end, second_begin, *end};
        break;
      }
    }
    // The next may begin inside this one: "CALL PROCREATE PROC" holds a call and a definition.
    if (words) found.push_back(*words);
    ++at;
  }
  return found;
}

bool has_procedure_words(std::string_view text, ProcedureForm form) {
  RegionScanner scanner(text);
  while (const std::optional<Region> region = scanner.next()) {
    if (region->kind != RegionKind::kPlain) continue;
    for (const ProcedureWords& words :
         find_procedure_words(text.substr(region->begin, region->end - region->begin))) {
      if (words.form == form) return true;
    }
  }
  return false;
}

}  // namespace zembrova::text
