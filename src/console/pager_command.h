#pragma once
// What the pager's shell is given: whether it would find the command's program, and the
// environment the pager runs with.

#include <string_view>
#include <vector>

namespace zembrova::console {

// Whether the shell would find the command's program. Only a plain first word is judged: a
// command with quoting, variables or assignments in front is the shell's to read, and so is one
// the shell runs itself (a builtin or keyword such as `exec` or `command`). Otherwise the word
// is a path to an executable or a program on PATH.
bool pager_program_found(std::string_view command);

// The console's environment, with LESS=FRX added when LESS is not in it; ends with nullptr.
std::vector<char*> pager_environment();

}  // namespace zembrova::console
