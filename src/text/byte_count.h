#pragma once
// A count of bytes as a person reads it in a message.

#include <cstddef>
#include <string>

namespace zembrova::text {

// "1 GiB", "64 KiB" or "100 bytes": the count in the largest binary unit that divides it.
std::string byte_count_text(std::size_t bytes);

}  // namespace zembrova::text
