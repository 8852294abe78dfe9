/*
 * Reads UTF-8 through ICU one code point at a time to check, repair, trim, split and quote text.
 * The loops advance their index with next_code_point, whose negative result marks an ill-formed
 * sequence: is_utf8 then rejects the text, lossy_utf8 and append_debug_quote write U+FFFD, and
 * trim and words keep the bytes as text. The views from trim and words point into the caller's
 * bytes, which must outlive them.
 */
#include "text/unicode.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utf8.h>

#include <algorithm>
#include <cstdint>

#include "text/byte_words.h"

namespace zembrova::text {
namespace {

// Decodes the code point at `i` and advances `i`; returns a negative value for an ill-formed
// sequence (then `i` has skipped its maximal ill-formed part).
UChar32 next_code_point(std::string_view text, std::size_t& i) {
  UChar32 cp;
  // ICU takes signed 32-bit offsets, so a text may hold at most INT32_MAX bytes. U8_NEXT consumes
  // at least one byte, which makes the callers' loops end.
  auto offset = static_cast<std::int32_t>(i);
  U8_NEXT(text.data(), offset, static_cast<std::int32_t>(text.size()), cp);
  i = static_cast<std::size_t>(offset);
  return cp;
}

void append_utf8(std::string& out, UChar32 cp) {
  char buffer[U8_MAX_LENGTH];
  std::int32_t length = 0;
  U8_APPEND_UNSAFE(buffer, length, cp);  // cp is a valid scalar value, buffer is large enough
  out.append(buffer, static_cast<std::size_t>(length));
}

constexpr UChar32 kReplacement = 0xFFFD;

// Printable means: not a control, format, surrogate, private-use, unassigned, line or paragraph
// separator, and not a space separator other than the plain space.
bool is_printable(UChar32 cp) {
  // The plain space is itself a U_SPACE_SEPARATOR, so it must pass before the switch.
  if (cp == ' ') return true;
  switch (u_charType(cp)) {
    case U_CONTROL_CHAR:
    case U_FORMAT_CHAR:
    case U_SURROGATE:
    case U_PRIVATE_USE_CHAR:
    case U_UNASSIGNED:
    case U_LINE_SEPARATOR:
    case U_PARAGRAPH_SEPARATOR:
    case U_SPACE_SEPARATOR:
      return false;
    default:
      return true;
  }
}

void append_escaped_code_point(std::string& out, UChar32 cp) {
  static constexpr char kHex[] = "0123456789abcdef";
  out.append("\\u{");
  // Code points reach 0x10FFFF, six hex digits, so the top digit sits at shift 20. Leading zeros
  // are skipped but the last digit stays: 0x200B starts at shift 12 and gives 200b.
  int shift = 20;
  while (shift > 0 && ((cp >> shift) & 0xF) == 0) shift -= 4;
  for (; shift >= 0; shift -= 4) out.push_back(kHex[(cp >> shift) & 0xF]);
  out.push_back('}');
}

// Whether every byte is ASCII, eight bytes at a time.
bool is_ascii(std::string_view bytes) { return !any_word(bytes, 'A', any_byte_high); }

}  // namespace

bool is_utf8(std::string_view bytes) {
  if (is_ascii(bytes)) return true;  // most texts, and then no sequence needs decoding
  for (std::size_t i = 0; i < bytes.size();) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
    } else if (next_code_point(bytes, i) < 0) {
      return false;
    }
  }
  return true;
}

std::string lossy_utf8(std::string_view bytes) {
  if (is_utf8(bytes)) return std::string(bytes);
  std::string out;
  // An ill-formed single byte grows to the three bytes of U+FFFD, so the spare 8 cover four of
  // them.
  out.reserve(bytes.size() + 8);
  for (std::size_t i = 0; i < bytes.size();) {
    UChar32 cp = next_code_point(bytes, i);
    append_utf8(out, cp < 0 ? kReplacement : cp);
  }
  return out;
}

bool is_white_space(char32_t cp) {
  return u_hasBinaryProperty(static_cast<UChar32>(cp), UCHAR_WHITE_SPACE);
}

std::string_view trim(std::string_view text) {
  // While begin is text.size() no text has been found; blank input leaves it there with end 0 and
  // yields an empty view. For " a b " begin becomes 1 and end 4, so inner space stays.
  std::size_t begin = text.size();
  std::size_t end = 0;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    UChar32 cp = next_code_point(text, i);
    if (cp < 0 || !is_white_space(static_cast<char32_t>(cp))) {
      if (begin == text.size()) begin = start;
      end = i;
    }
  }
  return begin < end ? text.substr(begin, end - begin) : std::string_view();
}

std::vector<std::string_view> words(std::string_view text) {
  std::vector<std::string_view> result;
  // npos means between words, so a run of spaces closes a word only once; a word reaching the
  // text's end is pushed after the loop.
  std::size_t word_start = std::string_view::npos;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    UChar32 cp = next_code_point(text, i);
    bool space = cp >= 0 && is_white_space(static_cast<char32_t>(cp));
    if (space && word_start != std::string_view::npos) {
      result.push_back(text.substr(word_start, start - word_start));
      word_start = std::string_view::npos;
    } else if (!space && word_start == std::string_view::npos) {
      word_start = start;
    }
  }
  if (word_start != std::string_view::npos) result.push_back(text.substr(word_start));
  return result;
}

std::string to_upper(std::string_view text) {
  icu::UnicodeString unicode = icu::UnicodeString::fromUTF8(
      icu::StringPiece(text.data(), static_cast<std::int32_t>(text.size())));
  std::string out;
  // The root locale keeps the result independent of the process's locale: "i" becomes "I" even
  // under a Turkish one.
  unicode.toUpper(icu::Locale::getRoot()).toUTF8String(out);
  return out;
}

bool equal_ignoring_ascii_case(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  // The four-iterator form also compares lengths, so a mere prefix does not match.
  return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                    [&lower](char x, char y) { return lower(x) == lower(y); });
}

void append_debug_quote(std::string& out, std::string_view text) {
  out.push_back('"');
  for (std::size_t i = 0; i < text.size();) {
    std::size_t start = i;
    UChar32 cp = next_code_point(text, i);
    switch (cp) {
      case '\\':
        out.append("\\\\");
        continue;
      case '"':
        out.append("\\\"");
        continue;
      case '\0':
        out.append("\\0");
        continue;
      case '\t':
        out.append("\\t");
        continue;
      case '\r':
        out.append("\\r");
        continue;
      case '\n':
        out.append("\\n");
        continue;
      default:
        break;
    }
    if (cp < 0) {
      append_utf8(out, kReplacement);
    } else if (!is_printable(cp) || u_hasBinaryProperty(cp, UCHAR_GRAPHEME_EXTEND)) {
      append_escaped_code_point(out, cp);
    } else {
      out.append(text.substr(start, i - start));
    }
  }
  out.push_back('"');
}

std::string debug_quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  append_debug_quote(out, text);
  return out;
}

}  // namespace zembrova::text
