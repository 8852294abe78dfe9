#pragma once
// Control characters of texts shown on a terminal. A text that came from the server may hold
// bytes that a terminal obeys instead of showing: ESC starts sequences that colour or hide the
// rest of the screen, set the window title or write the clipboard; CR returns to the start of
// the line; BEL rings. Where output reaches a terminal, the printers show such characters in a
// visible form instead, counted at the width they are shown with; elsewhere texts keep every
// byte.
//
// The control characters are C0 (U+0000 to U+001F) apart from the line feed, which stays a line
// break, DEL (U+007F) and C1 (U+0080 to U+009F, the UTF-8 sequences C2 80 to C2 9F). Their
// visible forms:
//   tab, carriage return   \t  \r
//   other C0, DEL          \x1B  \x7F    (two upper-case hex digits)
//   C1                     \u0085  \u009B
// Nothing else changes: a backslash stays one, and ill-formed UTF-8 is left as it is.
//   append_visible(out, "red\x1b[31mX\r") appends R"(red\x1B[31mX\r)"

#include <cstddef>
#include <string>
#include <string_view>

namespace zembrova::text {

// What a printer does with the control characters of the texts it prints.
enum class Controls {
  kAsTheyAre,  // every byte as it came (files, pipes)
  kVisible,    // in their visible forms (a terminal)
};

// Whether the text holds a control character (not counting line feeds). Reads eight bytes at a
// time while they are plain ASCII or UTF-8 without a C1 lead byte.
bool has_control_chars(std::string_view text);

// The control characters that make_visible rewrites: all of them; all but a carriage return just
// before a line feed, for a layout that takes both as the end of a line and prints neither (the
// text table, vertical records); or all but tab and carriage return, for a format that escapes
// those two itself (tsv writes them as "\t" and "\r").
enum class Rewrite { kAll, kAllButLineEnds, kAllButTabAndReturn };

// Appends the text with each control character of `rewrite` in its visible form.
void append_visible(std::string& out, std::string_view text, Rewrite rewrite = Rewrite::kAll);

// Appends the text as a printer with `controls` shows it: every control character in its visible
// form, or every byte as it is.
void append_shown(std::string& out, std::string_view text, Controls controls);

// Rewrites the part of `text` from `from` on in visible form, in place; leaves the text as it is,
// without copying, when that part holds no control character to rewrite.
void make_visible(std::string& text, std::size_t from, Rewrite rewrite = Rewrite::kAll);

// Rewrites the part of the JSON text `json` from `from` on with DEL and the C1 characters written
// as the escapes \u007f and \u0080 to \u009f: the same JSON, which a terminal shows as it is.
// JSON requires the escaping of C0 in strings already, and outside strings JSON text holds no
// such byte, so the meaning is kept. Leaves the text as it is when there is nothing to rewrite.
void make_json_visible(std::string& json, std::size_t from);

}  // namespace zembrova::text
