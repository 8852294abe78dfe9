/*
 * Builds error values from gRPC results and renders them as text. The kind table is generated from
 * the same list as the ErrorKind enumeration, so a kind's numeric value is its index in the table.
 * from_grpc_status lets try_from interpret the message of an UNKNOWN status and falls back to a
 * generic status error when that fails.
 */
#include "error/error_code.h"

#include <array>
#include <string>

#include "text/unicode.h"

namespace zembrova {
namespace {

// message() puts prefix and suffix around the carried text; debug() uses the name instead and
// leaves both out.
struct KindInfo {
  std::string_view name;
  std::string_view prefix;
  std::string_view suffix;
};

constexpr std::array kKinds = {
#define ZEMBROVA_ERROR_KIND(name, prefix, suffix) KindInfo{#name, prefix, suffix},
#include "error/error_kinds.def"
#undef ZEMBROVA_ERROR_KIND
};

// The index is not checked, so `kind` must be a listed enumerator and not an arbitrary cast
// number.
const KindInfo& info(ErrorKind kind) { return kKinds[static_cast<std::size_t>(kind)]; }

constexpr std::string_view kSchemaNotFound = "SCHEMA_NOT_FOUND";
// The server writes "SCHEMA_NOT_FOUND: " before the message: the name and two characters.
constexpr std::size_t kSchemaNotFoundHead = kSchemaNotFound.size() + 2;

// UTF-8 continuation bytes have the bit form 10xxxxxx, so keeping the top two bits gives 0x80 for
// them alone.
bool is_utf8_continuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

}  // namespace

std::string_view kind_name(ErrorKind kind) { return info(kind).name; }

std::string ErrorCode::message() const {
  const KindInfo& kind = info(kind_);
  std::string text;
  text.reserve(kind.prefix.size() + message_.size() + kind.suffix.size());
  text.append(kind.prefix).append(message_).append(kind.suffix);
  return text;
}

std::string ErrorCode::debug() const {
  std::string text(kind_name(kind_));
  text.push_back('(');
  text::append_debug_quote(text, message_);
  text.push_back(')');
  return text;
}

tl::expected<ErrorCode, ErrorCode> ErrorCode::try_from(std::string_view text) {
  // Without a colon, find gives npos and substr takes the whole text, so the bare name is accepted
  // too, with an empty message.
  if (text.substr(0, text.find(':')) == kSchemaNotFound) {
    // The name has 16 characters, so the head is 18 and "SCHEMA_NOT_FOUND: x" yields "x". The
    // minimum keeps start inside a shorter text, where substr would otherwise throw.
    std::size_t start = std::min(text.size(), kSchemaNotFoundHead);
    // A head that ends inside a multi-byte character: the message starts at the next character.
    while (start < text.size() && is_utf8_continuation(text[start])) ++start;
    return ErrorCode(ErrorKind::SchemaNotFound, std::string(text.substr(start)));
  }
  return tl::unexpected(
      ErrorCode(ErrorKind::UnImplement,
                "Fail to deserialize to Error code. The message is: " + std::string(text)));
}

ErrorCode ErrorCode::from_grpc_status(int code, std::string_view message) {
  constexpr int kOk = 0;
  constexpr int kUnknown = 2;
  if (code == kOk) return ErrorCode(ErrorKind::Ok, "The operation completed successfully");
  // When parsing fails, the UnImplement error from try_from is discarded and the status is
  // reported below as "Code = 2, message = ..." with the original message.
  if (code == kUnknown) {
    if (auto parsed = try_from(message)) return *std::move(parsed);
  }
  return ErrorCode(ErrorKind::GrpcStatusError,
                   "Code = " + std::to_string(code) + ", message = " + std::string(message));
}

ErrorCode ErrorCode::from_transport(std::string_view failure) {
  return ErrorCode(ErrorKind::GrpcTransportError, "gRPC error: " + std::string(failure));
}

}  // namespace zembrova
