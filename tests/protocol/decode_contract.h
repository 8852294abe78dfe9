#pragma once
// The response decoder's contract on one input, checked against the protobuf parser's own verdict.
// Shared by the unit tests and the fuzz target, so that both hold the decoder to the same rules.

#include <string>
#include <string_view>

#include "protocol/decode.h"
#include "query.pb.h"

namespace zembrova::protocol::testing {

// What in the decoder's answer to `bytes` breaks its contract; empty when nothing does.
//  - Accepted: the protobuf parser accepts the same bytes and reads the same message, and that
//    message, encoded again, decodes again to the same message.
//  - Rejected: the error text starts with the decode prefix, the walk itself found the fault (the
//    parser's "malformed message" verdict means the walk let through what the parser refuses),
//    and the message is left cleared.
// `response` receives the decoded message.
inline std::string decode_contract_violation(std::string_view bytes,
                                             query::ClientResponse& response) {
  const std::string prefix = "failed to decode Protobuf message: ";
  auto decoded = decode_message(bytes, response);
  if (!decoded) {
    if (decoded.error().rfind(prefix, 0) != 0)
      return "error without the prefix: " + decoded.error();
    if (decoded.error() == prefix + "malformed message") {
      return "the walk accepted what the protobuf parser refuses";
    }
    if (response.ByteSizeLong() != 0) return "a rejected message is not left cleared";
    return "";
  }
  query::ClientResponse parsed;
  if (!parsed.ParseFromArray(bytes.data(), static_cast<int>(bytes.size()))) {
    return "accepted, but the protobuf parser refuses the bytes";
  }
  const std::string encoded = response.SerializeAsString();
  if (parsed.SerializeAsString() != encoded) {
    return "accepted as another message than the protobuf parser reads";
  }
  query::ClientResponse again;
  if (auto redecoded = decode_message(encoded, again); !redecoded) {
    return "the message encoded again does not decode: " + redecoded.error();
  }
  if (again.SerializeAsString() != encoded) return "the message encoded again decodes differently";
  return "";
}

}  // namespace zembrova::protocol::testing
