#pragma once
// Decoding of response messages from their wire bytes, with the console's own checks and error
// texts. The protobuf parser alone would take a field with the wrong wire type as an unknown
// field and words its failures differently, so the bytes are first walked against the message
// descriptors, then parsed.

#include <google/protobuf/message.h>

#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "protocol/result_view.h"

namespace zembrova::protocol {

// Fields may nest this many message levels below the decoded message.
inline constexpr int kDecodeRecursionLimit = 100;

// The checks of decode_message alone, of bytes encoding a message of the given type: for readers
// that take the checked bytes in place (protocol/result_view.h) instead of parsing them.
tl::expected<void, std::string> check_message(std::string_view bytes,
                                              const google::protobuf::Descriptor& type);

// check_message of a ClientResponse that also reads the bytes in place into view (emptied first),
// in the same walk: what it reads is what ResponseView::read reads from accepted bytes. On
// failure view holds part of the response.
tl::expected<void, std::string> check_response(std::string_view bytes, ResponseView& view);
// The same for a DataSetMsg, appended to rows.
tl::expected<void, std::string> check_result_set(std::string_view bytes, DataSetView& rows);

// Decodes bytes into message, which is cleared first. Checks: every known field has the wire
// type of its type (repeated numbers also packed), string fields hold UTF-8 (bytes fields are
// not checked), varints, keys and lengths are well-formed, and messages nest at most
// kDecodeRecursionLimit levels. Unknown fields are skipped. On failure message is left cleared
// and the result is the error text:
//   "failed to decode Protobuf message: " + "Msg.field: " for each enclosing field, innermost
//   first + one description, e.g. "...: VidMsg.label: EidMsg.src_vid: invalid string value: data
//   is not UTF-8 encoded".
tl::expected<void, std::string> decode_message(std::string_view bytes,
                                               google::protobuf::Message& message);

// Typed form of decode_message.
template <typename M>
tl::expected<M, std::string> decode(std::string_view bytes) {
  M message;
  if (auto done = decode_message(bytes, message); !done) return tl::unexpected(done.error());
  return message;
}

}  // namespace zembrova::protocol
