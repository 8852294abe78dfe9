#pragma once
// ErrorCode: the single failure value of the console. One of a closed list of kinds (shared with
// the server), each carrying one message text. All kind data comes from error_kinds.def.

#include <cstdint>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

namespace zembrova {

enum class ErrorKind : std::uint8_t {
#define ZEMBROVA_ERROR_KIND(name, prefix, suffix) name,
#include "error/error_kinds.def"
#undef ZEMBROVA_ERROR_KIND
};

class ErrorCode {
 public:
  ErrorCode(ErrorKind kind, std::string message) : kind_(kind), message_(std::move(message)) {}

  ErrorKind kind() const { return kind_; }
  // The text the error carries, as given (without prefix and suffix).
  const std::string& carried() const { return message_; }
  // The display text: the kind's prefix, the carried text, the kind's suffix.
  std::string message() const;
  // The debug form: the kind's name, "(", the carried text quoted and escaped, ")".
  //   ErrorCode(ErrorKind::GrpcTransportError, "gRPC error: transport error").debug()
  //     == R"(GrpcTransportError("gRPC error: transport error"))"
  std::string debug() const;

  // Parses a server message: "SCHEMA_NOT_FOUND: x" gives SchemaNotFound("x"); any other text
  // fails with UnImplement("Fail to deserialize to Error code. The message is: " + text).
  static tl::expected<ErrorCode, ErrorCode> try_from(std::string_view text);
  // Converts a gRPC status: OK gives Ok, UNKNOWN tries try_from, others GrpcStatusError
  // "Code = N, message = M".
  static ErrorCode from_grpc_status(int code, std::string_view message);
  // Converts a failure of the gRPC channel itself ("transport error", "invalid URI", ...).
  static ErrorCode from_transport(std::string_view failure);

  friend bool operator==(const ErrorCode&, const ErrorCode&) = default;

 private:
  ErrorKind kind_;
  std::string message_;
};

// The kind's name as written in the debug form, e.g. "GrpcTransportError".
std::string_view kind_name(ErrorKind kind);

// A fallible result: the value, or the ErrorCode that explains why there is none.
template <typename T>
using Result = tl::expected<T, ErrorCode>;
using Status = tl::expected<void, ErrorCode>;

inline tl::unexpected<ErrorCode> fail(ErrorKind kind, std::string message) {
  return tl::unexpected<ErrorCode>(ErrorCode(kind, std::move(message)));
}

}  // namespace zembrova
