#pragma once
// Reading a small file whole, with the reason when it cannot be read.

#include <cstddef>
#include <string>
#include <tl/expected.hpp>

namespace zembrova {

// The whole content of the file at `path`, or why it cannot be had: the system's reason
// ("No such file or directory", "Is a directory", ...) or "file too large" past `max_bytes`. The
// size is checked while reading, since a special file may report no size or never end.
tl::expected<std::string, std::string> read_file_text(const std::string& path,
                                                      std::size_t max_bytes);

}  // namespace zembrova
