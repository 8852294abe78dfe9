#pragma once
// The response decoder's contract on one input, checked against the protobuf parser's own verdict.
// Shared by the unit tests and the fuzz target, so that both hold the decoder to the same rules.

#include <string>
#include <string_view>

#include "output/batch.h"
#include "output/cell_text.h"
#include "protocol/decode.h"
#include "protocol/result_view.h"
#include "query.pb.h"

namespace zembrova::protocol::testing {

// Where reading accepted bytes in place (protocol/result_view.h) gives other than the message the
// protobuf parser reads from them; empty when it agrees in every field the result path uses.
inline std::string in_place_disagreement(std::string_view bytes,
                                         const query::ClientResponse& parsed) {
  ResponseView view;
  view.read(bytes);
  if (view.state != parsed.state()) return "read in place: another state";
  if (view.data != parsed.data()) return "read in place: another payload";
  if (view.has_result != parsed.has_result()) return "read in place: the result set is missed";
  const common::DataSetMsg& result = parsed.result();
  const DataSetView& rows = view.result;
  if (rows.column_count() != static_cast<std::size_t>(result.header_size()))
    return "read in place: another number of columns";
  for (int i = 0; i < result.header_size(); ++i) {
    if (rows.column_name(static_cast<std::size_t>(i)) != result.header(i))
      return "read in place: another column name";
  }
  if (rows.row_count() != static_cast<std::size_t>(result.row_size()))
    return "read in place: another number of rows";
  CellReader cells;
  const output::ProtocolBatch batch(rows);  // the texts the result writers show
  for (int r = 0; r < result.row_size(); ++r) {
    const auto row = static_cast<std::size_t>(r);
    const common::ArrayMsg& values = result.row(r);
    if (rows.cell_count(row) != static_cast<std::size_t>(values.value_size()))
      return "read in place: another number of cells in a row";
    for (int c = 0; c < values.value_size(); ++c) {
      const auto cell = static_cast<std::size_t>(c);
      if (cells.read(rows.cell(row, cell), cell).SerializeAsString() !=
          values.value(c).SerializeAsString())
        return "read in place: another value in a cell";
      std::string text;
      batch.append_text(row, cell, text);
      if (text != output::value_text(values.value(c)))
        return "read in place: another text of a cell";
    }
  }
  return "";
}

// What in the decoder's answer to `bytes` breaks its contract; empty when nothing does.
//  - Accepted: the protobuf parser accepts the same bytes and reads the same message, that
//    message, encoded again, decodes again to the same message, and the bytes read in place give
//    what the message holds (in_place_disagreement).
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
  return in_place_disagreement(bytes, parsed);
}

}  // namespace zembrova::protocol::testing
