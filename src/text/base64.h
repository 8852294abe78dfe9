#pragma once
// Standard Base64 (RFC 4648, "=" padding, no line breaks), for the password cipher's text and
// the images sent to a terminal.

#include <string>
#include <string_view>

namespace zembrova::text {

// The bytes in Base64.
std::string base64(std::string_view bytes);

}  // namespace zembrova::text
