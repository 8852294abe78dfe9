#pragma once
// Byte strings written as text in scenarios and request records: hexadecimal and base64.

#include <string>
#include <string_view>
#include <tl/expected.hpp>

namespace zembrova::standin {

// Decodes hexadecimal digits (either case); white space between digits is ignored. Fails on any
// other character and on an odd number of digits.
tl::expected<std::string, std::string> from_hex(std::string_view text);
// Lower-case hexadecimal digits of `bytes`, two per byte, nothing between them.
std::string to_hex(std::string_view bytes);
// Standard base64 with "=" padding, no line breaks.
std::string to_base64(std::string_view bytes);

}  // namespace zembrova::standin
