#pragma once
// Unicode text helpers. Text is UTF-8 throughout; white space means Unicode White_Space.

#include <string>
#include <string_view>
#include <vector>

namespace zembrova::text {

// Whether the bytes are well-formed UTF-8.
bool is_utf8(std::string_view bytes);
// The bytes as UTF-8, each ill-formed sequence replaced by U+FFFD.
std::string lossy_utf8(std::string_view bytes);

// The text without white space at either end.
std::string_view trim(std::string_view text);
// The pieces of the text between runs of white space; no empty pieces.
std::vector<std::string_view> words(std::string_view text);
// Whether the code point is Unicode White_Space.
bool is_white_space(char32_t cp);
// Full Unicode upper-casing ("ß" becomes "SS").
std::string to_upper(std::string_view text);
// Whether the texts are equal with ASCII letters compared regardless of case; every other byte
// must match exactly, so that only names spelt in ASCII match ("CSV" matches "csv", "ｃsv" not).
bool equal_ignoring_ascii_case(std::string_view a, std::string_view b);

// The text between double quotes with the console's escapes: \\ \" \0 \t \r \n, and \u{hex} for
// other non-printable and for grapheme-extending characters. Ill-formed UTF-8 is read lossily.
//   debug_quote("a\"b\x07") == R"("a\"b\u{7}")"
std::string debug_quote(std::string_view text);
// Appends debug_quote(text) to out.
void append_debug_quote(std::string& out, std::string_view text);

}  // namespace zembrova::text
