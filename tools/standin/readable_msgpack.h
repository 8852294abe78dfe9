#pragma once
// The readable JSON form of MessagePack used in scenarios (see README.md): plain JSON maps onto
// MessagePack directly, and one-key "$" objects give what JSON lacks (bin, float 32, maps with
// non-text keys, raw bytes).

#include <nlohmann/json.hpp>
#include <string>
#include <tl/expected.hpp>

namespace zembrova::standin {

// Encodes `value` as MessagePack bytes, or explains what in it is not valid readable form.
tl::expected<std::string, std::string> encode_readable_msgpack(const nlohmann::ordered_json& value);

}  // namespace zembrova::standin
