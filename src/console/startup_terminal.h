#pragma once
// The start-up step's terminal: warnings on standard error, and the password asked for on the
// controlling terminal.

#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "settings/options.h"

namespace zembrova::console {

class ConsoleStartupTerminal : public StartupTerminal {
 public:
  // Writes the line and a line break to standard error.
  void warn(std::string_view line) override;
  // Writes "Password for USER: " to /dev/tty and reads one line from it with echo off, then
  // writes the line break that the echo would have shown. The terminal's settings come back
  // however the reading ends, a signal that ends the console included; Ctrl+Z stops the console
  // with them restored, and once the console continues after any stop, the echo goes off again
  // and the prompt shows again. Core dumps stop first (console/core_dumps.h), as the console
  // holds the password from then on. Fails when there is no terminal to ask on, or when its input
  // ends before a line.
  tl::expected<std::string, std::string> ask_password(std::string_view user) override;
};

}  // namespace zembrova::console
