#pragma once
// Finding a program as a shell's PATH search does: the first executable regular file of the name
// in the directories of PATH.

#include <string>
#include <string_view>

namespace zembrova::text {

// Whether `path` names a regular file that this process may execute.
bool is_executable_file(const std::string& path);

// The path of the first executable regular file called `name` in the directories of `path` (a
// PATH value; an empty entry is the current directory), or "" when there is none.
std::string find_on_path(std::string_view name, std::string_view path);

}  // namespace zembrova::text
