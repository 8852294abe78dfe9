#pragma once
// Starting an outside program: finding it as a shell's PATH search does (the first executable
// regular file of the name in the directories of PATH), and the environment it gets.

#include <string>
#include <string_view>
#include <vector>

namespace zembrova::text {

// Whether `path` names a regular file that this process may execute.
bool is_executable_file(const std::string& path);

// The path of the first executable regular file called `name` in the directories of `path` (a
// PATH value; an empty entry is the current directory), or "" when there is none.
std::string find_on_path(std::string_view name, std::string_view path);

// The console's environment without its own variables (ZEMBROVA_*, a password among them), for
// a program that has no use for them (a layout program, a browser); the entries point into
// `environ`, and nullptr ends them, as execve wants.
std::vector<char*> environment_without_own_variables();

}  // namespace zembrova::text
