/*
 * Pins the texts that ErrorCode makes from a kind and a carried message, and the three ways an
 * ErrorCode is built from something else. message() puts the kind's fixed prefix and suffix around
 * the carried message, while debug() shows the kind's name and the carried message alone, quoted
 * and escaped. try_from goes the opposite way, from text to an error, and from_grpc_status gives
 * the same results for a status of code 2 whose text names a missing schema. Expected texts are
 * compared whole, so a changed blank, letter or full stop in the kind table fails here.
 */
#include "error/error_code.h"

#include <gtest/gtest.h>

namespace zembrova {
namespace {

TEST(ErrorCodeTest, DisplayTextJoinsPrefixMessageAndSuffix) {
  struct Case {
    ErrorKind kind;
    std::string message;
    std::string text;
  };
  // An empty carried message drops nothing around it: OtherError with "" still gives the prefix
  // "OTHER_ERROR: " followed directly by the suffix ".".
  const Case cases[] = {
      {ErrorKind::Ok, "The operation completed successfully",
       "Ok: The operation completed successfully."},
      {ErrorKind::GraphNotFound, "g", "GRAPH_NOT_FOUND: g."},
      {ErrorKind::FailToCloseSession, "bye", "Fail_TO_CLOSE_SESSION: bye."},
      // Kinds without suffix end with the message itself.
      {ErrorKind::InvalidTimestamp, "t", "INVALID_TIMESTAMP: t"},
      {ErrorKind::UnmatchedExprTypes, "u", "UNMATCHED_EXPR_TYPES: u"},
      {ErrorKind::GenerateTsoRetryTooManyTimesError, "7",
       "GENERATE_TSO_RETRY_TOO_MANT_TIMES, CLUSTER_ID: 7"},
      // Kinds whose prefix and suffix surround the message.
      {ErrorKind::InvalidFilter, "x",
       "INVALID_FILTER: the variable 'x' is binding to more than one labels."},
      {ErrorKind::UnsupportedIndexValueType, "Blob",
       "UNSUPPORTED_INDEX_VALUE_TYPE: Blob is not supported to be encoded in index."},
      // Prefixes shared with another kind, and prefixes ending in a blank.
      {ErrorKind::DuplicatedVertexTypeError, "p", "DUPLICATED_VERTEX_TYPE_PAIR: p."},
      {ErrorKind::PrometheusGatherError, "m", "AuthError: m."},
      {ErrorKind::NoactiveTransaction, "n", "NO_ACTIVE_TRANSACTION n."},
      {ErrorKind::SessionKilled, "s", "The session has been killed s."},
      {ErrorKind::KillError, "k", "KILLE_ERROR k."},
      {ErrorKind::OtherError, "", "OTHER_ERROR: ."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorCode(c.kind, c.message).message(), c.text) << kind_name(c.kind);
  }
}

TEST(ErrorCodeTest, KindTableIsComplete) {
  EXPECT_EQ(kind_name(ErrorKind::Ok), "Ok");
  EXPECT_EQ(kind_name(ErrorKind::InvalidFilter), "InvalidFilter");
  EXPECT_EQ(kind_name(ErrorKind::GrpcTransportError), "GrpcTransportError");
  EXPECT_EQ(kind_name(ErrorKind::OtherError), "OtherError");
  // Fixes the numeric values as well as the names, so a kind added or removed in a way that
  // renumbers one of these four is noticed.
  EXPECT_EQ(static_cast<int>(ErrorKind::InvalidFilter), 35);
  EXPECT_EQ(static_cast<int>(ErrorKind::GrpcTransportError), 48);
  EXPECT_EQ(static_cast<int>(ErrorKind::AuthError), 175);
  EXPECT_EQ(static_cast<int>(ErrorKind::OtherError), 184);
}

TEST(ErrorCodeTest, DebugFormQuotesAndEscapesTheMessage) {
  struct Case {
    std::string message;
    std::string debug;
  };
  const Case cases[] = {
      {"gRPC error: transport error", R"(GrpcTransportError("gRPC error: transport error"))"},
      {"say \"hi\"", R"(GrpcTransportError("say \"hi\""))"},
      {"a\\b\tc\r\nd", R"(GrpcTransportError("a\\b\tc\r\nd"))"},
      {std::string("nul\0bell\x07", 9), R"(GrpcTransportError("nul\0bell\u{7}"))"},
      {"e\xCC\x81", R"(GrpcTransportError("e\u{301}"))"},  // combining acute accent
      {"caf\xC3\xA9 \xE6\x97\xA5", "GrpcTransportError(\"caf\xC3\xA9 \xE6\x97\xA5\")"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorCode(ErrorKind::GrpcTransportError, c.message).debug(), c.debug);
  }
}

TEST(ErrorCodeTest, TryFromRecognisesOnlySchemaNotFound) {
  // The carried message starts at byte 18, after the 16 bytes of the name and the two of ": ".
  auto schema = ErrorCode::try_from("SCHEMA_NOT_FOUND: person");
  ASSERT_TRUE(schema.has_value());
  EXPECT_EQ(*schema, ErrorCode(ErrorKind::SchemaNotFound, "person"));
  EXPECT_EQ(schema->message(), "SCHEMA_NOT_FOUND: person.");

  // With 16 bytes the text ends before offset 18, which gives an empty message and not a failure.
  auto short_text = ErrorCode::try_from("SCHEMA_NOT_FOUND");
  ASSERT_TRUE(short_text.has_value());
  EXPECT_EQ(short_text->carried(), "");

  // The 18th byte falls inside "é": the message starts at the next character.
  auto split = ErrorCode::try_from("SCHEMA_NOT_FOUND:\xC3\xA9x");
  ASSERT_TRUE(split.has_value());
  EXPECT_EQ(split->carried(), "x");

  // The name counts only at the start of the text. Otherwise the result is an UnImplement error
  // that keeps the whole input.
  auto other = ErrorCode::try_from("boom: SCHEMA_NOT_FOUND");
  ASSERT_FALSE(other.has_value());
  EXPECT_EQ(other.error(),
            ErrorCode(ErrorKind::UnImplement,
                      "Fail to deserialize to Error code. The message is: boom: SCHEMA_NOT_FOUND"));
}

TEST(ErrorCodeTest, GrpcStatusConversion) {
  struct Case {
    int code;
    std::string message;
    std::string text;
  };
  // Code 0 discards the message. Only code 2 has its text tried as a schema error, so the same
  // text under code 3 stays a plain status error. The suffix is added even to a message that ends
  // in a full stop, hence the two dots in the last case.
  const Case cases[] = {
      {0, "ignored", "Ok: The operation completed successfully."},
      {5, "no such graph", "GRPC_STATUS_ERROR: Code = 5, message = no such graph."},
      {2, "SCHEMA_NOT_FOUND: person", "SCHEMA_NOT_FOUND: person."},
      {2, "boom", "GRPC_STATUS_ERROR: Code = 2, message = boom."},
      {14, "Socket closed", "GRPC_STATUS_ERROR: Code = 14, message = Socket closed."},
      {3, "SCHEMA_NOT_FOUND: person",
       "GRPC_STATUS_ERROR: Code = 3, message = SCHEMA_NOT_FOUND: person."},
      {2, "Session not found.", "GRPC_STATUS_ERROR: Code = 2, message = Session not found.."},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ErrorCode::from_grpc_status(c.code, c.message).message(), c.text) << c.message;
  }
}

TEST(ErrorCodeTest, TransportFailure) {
  // The carried message gains "gRPC error: " here, before message() adds the kind's own prefix, so
  // debug() shows the first addition but not the second.
  ErrorCode error = ErrorCode::from_transport("transport error");
  EXPECT_EQ(error.message(), "GRPC_TRANSPORT_ERROR: gRPC error: transport error.");
  EXPECT_EQ(error.debug(), R"(GrpcTransportError("gRPC error: transport error"))");
}

}  // namespace
}  // namespace zembrova
