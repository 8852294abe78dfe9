#pragma once
// The console lines that change the statement parameters (settings/params.h), in the interactive
// console and, with the interactive extras on, in the files that -f and \i run:
//
//   \set NAME VALUE   sets NAME to VALUE: the rest of the line after one blank, as it is
//   \set NAME         sets NAME to the empty text
//   \unset NAME       removes NAME
//   \set              lists every parameter with its value and where it came from
//
// The parameters are sent with every later statement of the session; how a statement refers to
// one is the server's language.

#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <vector>

#include "settings/client_config.h"

namespace zembrova::console {

// Whether `line` (one line, leading blanks allowed) is one of the lines above: its first
// characters other than blanks are \set or \unset, followed by a blank or the end.
bool is_param_line(std::string_view line);

// Does the line (is_param_line) on `params`: what to show (the listing for \set alone, else
// nothing), or one line naming the parameter that was refused ("\set: invalid parameter name
// ..."), `params` then left as it was.
tl::expected<std::string, std::string> apply_param_line(std::string_view line, ParamMap& params);

// A statement file's text as the console runs it with the interactive extras on: the parameter
// lines apart, in order, and between them the text of the statements, which file_statements
// (console/run_modes.h) then cuts. A parameter line ends the statement text before it.
struct FilePiece {
  bool param_line = false;
  std::string_view text;  // the line without its line break, or the statements' text
};
std::vector<FilePiece> file_pieces(std::string_view text);

}  // namespace zembrova::console
