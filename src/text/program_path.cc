/*
 * Looks a program up by testing each entry of a PATH value in turn, and filters `environ` into an
 * array of borrowed pointers.
 */
#include "text/program_path.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>

namespace zembrova::text {

bool is_executable_file(const std::string& path) {
  struct stat info {};
  // Directories can pass X_OK too, so the file type is tested first.
  return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
         ::access(path.c_str(), X_OK) == 0;
}

std::string find_on_path(std::string_view name, std::string_view path) {
  std::size_t from = 0;
  // With `<=`, an empty last entry still counts: "/bin:" tries "/bin/x", then, from 5, "./x".
  while (from <= path.size()) {
    const std::size_t end = std::min(path.find(':', from), path.size());
    const std::string_view directory = path.substr(from, end - from);
    std::string candidate = directory.empty() ? std::string(".") : std::string(directory);
    candidate += '/';
    candidate += name;
    if (is_executable_file(candidate)) return candidate;
    from = end + 1;
  }
  return {};
}

std::vector<char*> environment_without_own_variables() {
  std::vector<char*> entries;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    // Only pointers are copied, so changing the environment later may invalidate them.
    if (!std::string_view(*entry).starts_with("ZEMBROVA_")) entries.push_back(*entry);
  }
  entries.push_back(nullptr);
  return entries;
}

}  // namespace zembrova::text
