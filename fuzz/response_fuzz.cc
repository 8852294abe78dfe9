// The response check: raw response bytes as a server sends them. The decoder must agree with the
// protobuf parser's verdict and round-trip what it accepts, its bytes read in place must give the
// parser's message, and what it carries must print: the result set, or else the MessagePack
// payload, as the console takes them.
#include <cstdint>
#include <string>

#include "output/result_table.h"
#include "protocol/decode_contract.h"
#include "support/finding.h"
#include "value/data_set.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace zembrova;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  query::ClientResponse response;
  const std::string violation = protocol::testing::decode_contract_violation(bytes, response);
  if (!violation.empty()) fuzz::finding(violation);
  if (response.has_result()) {
    protocol::ResponseView view;
    view.read(bytes);
    std::string table;
    output::render_table(view.result, /*print_header=*/true, table);
  } else if (auto data_set = value::DataSet::new_from_rmp_msg(response.data())) {
    std::string table;
    output::render_table(*data_set, /*print_header=*/true, {}, table);
  }
  return 0;
}
