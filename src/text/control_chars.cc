#include "text/control_chars.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

namespace zembrova::text {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";
constexpr unsigned char kC1Lead = 0xc2;  // C1 is C2 80 to C2 9F in UTF-8

// Which control characters a rewrite looks for: those of a Rewrite, or only those a JSON text can
// hold unescaped (DEL and C1).
enum class Scope { kAll, kAllButLineEnds, kAllButTabAndReturn, kJson };

Scope scope_of(Rewrite rewrite) {
  switch (rewrite) {
    case Rewrite::kAllButLineEnds:
      return Scope::kAllButLineEnds;
    case Rewrite::kAllButTabAndReturn:
      return Scope::kAllButTabAndReturn;
    case Rewrite::kAll:
      break;
  }
  return Scope::kAll;
}

// Whether the eight bytes at p hold no byte below 0x20, no DEL and no C1 lead byte: no control
// character starts there. Each test finds a byte in a word exactly (a borrow only ever runs past
// a byte that already matched).
bool word_is_plain(const char* p) {
  constexpr std::uint64_t kOnes = 0x0101010101010101;
  constexpr std::uint64_t kHigh = 0x8080808080808080;
  std::uint64_t word;
  std::memcpy(&word, p, 8);
  const auto has_zero = [](std::uint64_t w) { return (w - kOnes) & ~w & kHigh; };
  const std::uint64_t below_space = (word - kOnes * 0x20) & ~word & kHigh;
  return (below_space | has_zero(word ^ (kOnes * 0x7f)) | has_zero(word ^ (kOnes * kC1Lead))) == 0;
}

// The byte-sized test of word_is_plain.
bool byte_is_plain(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x20 && byte != 0x7f && byte != kC1Lead;
}

// The length of the control character at text[i] (1 for C0 and DEL, 2 for C1), or 0.
std::size_t control_length(std::string_view text, std::size_t i, Scope scope) {
  const auto byte = static_cast<unsigned char>(text[i]);
  if (byte < 0x20) {
    switch (scope) {
      case Scope::kAll:
        return byte != '\n' ? 1 : 0;
      case Scope::kAllButLineEnds:
        if (byte == '\r' && i + 1 < text.size() && text[i + 1] == '\n') return 0;
        return byte != '\n' ? 1 : 0;
      case Scope::kAllButTabAndReturn:
        return byte != '\n' && byte != '\t' && byte != '\r' ? 1 : 0;
      case Scope::kJson:
        return 0;
    }
  }
  if (byte == 0x7f) return 1;
  if (byte != kC1Lead || i + 1 >= text.size()) return 0;
  const auto next = static_cast<unsigned char>(text[i + 1]);
  return next >= 0x80 && next <= 0x9f ? 2 : 0;
}

// The position of the first control character at or after `from`, or npos. Tests eight bytes at
// a time (the last bytes of a longer text as the last eight), and byte by byte only the words
// that hold a candidate and the bytes of a text shorter than eight.
std::size_t find_control(std::string_view text, std::size_t from, Scope scope) {
  const char* const p = text.data();
  const std::size_t size = text.size();
  const auto candidate_at = [&](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) {
      if (!byte_is_plain(p[i]) && control_length(text, i, scope) != 0) return i;
    }
    return std::string_view::npos;
  };
  std::size_t i = from;
  for (; i + 8 <= size; i += 8) {
    if (word_is_plain(p + i)) continue;
    if (const std::size_t found = candidate_at(i, i + 8); found != std::string_view::npos) {
      return found;
    }
  }
  if (i == size || (size - from >= 8 && word_is_plain(p + size - 8))) {
    return std::string_view::npos;
  }
  return candidate_at(i, size);
}

// Appends text[from..] to out with the control characters of `scope` rewritten: in the visible
// forms, or for JSON as \u escapes.
void append_rewritten(std::string& out, std::string_view text, std::size_t from, Scope scope) {
  std::size_t plain_from = from;
  for (std::size_t at = find_control(text, from, scope); at != std::string_view::npos;
       at = find_control(text, plain_from, scope)) {
    out.append(text.data() + plain_from, at - plain_from);
    const std::size_t length = control_length(text, at, scope);
    const auto code = static_cast<unsigned char>(text[at + length - 1]);
    plain_from = at + length;
    if (scope == Scope::kJson) {
      // As the JSON writers spell escapes: lower-case hex digits.
      constexpr char kLowerHex[] = "0123456789abcdef";
      const char escape[] = {'\\', 'u', '0', '0', kLowerHex[code >> 4], kLowerHex[code & 0xf]};
      out.append(escape, sizeof escape);
    } else if (code == '\t') {
      out += "\\t";
    } else if (code == '\r') {
      out += "\\r";
    } else if (length == 1) {
      const char escape[] = {'\\', 'x', kHex[code >> 4], kHex[code & 0xf]};
      out.append(escape, sizeof escape);
    } else {
      const char escape[] = {'\\', 'u', '0', '0', kHex[code >> 4], kHex[code & 0xf]};
      out.append(escape, sizeof escape);
    }
  }
  out.append(text.data() + plain_from, text.size() - plain_from);
}

void rewrite_in_place(std::string& text, std::size_t from, Scope scope) {
  const std::size_t first = find_control(text, from, scope);
  if (first == std::string_view::npos) return;
  const std::string rest(text, first);
  text.resize(first);
  append_rewritten(text, rest, 0, scope);
}

}  // namespace

bool has_control_chars(std::string_view text) {
  return find_control(text, 0, Scope::kAll) != std::string_view::npos;
}

void append_visible(std::string& out, std::string_view text, Rewrite rewrite) {
  append_rewritten(out, text, 0, scope_of(rewrite));
}

void append_shown(std::string& out, std::string_view text, Controls controls) {
  if (controls == Controls::kVisible) {
    append_visible(out, text);
  } else {
    out += text;
  }
}

void make_visible(std::string& text, std::size_t from, Rewrite rewrite) {
  rewrite_in_place(text, from, scope_of(rewrite));
}

void make_json_visible(std::string& json, std::size_t from) {
  rewrite_in_place(json, from, Scope::kJson);
}

}  // namespace zembrova::text
