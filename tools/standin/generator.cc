/*
 * Turns a JSON description of a result's size into an Execution, a sequence of serialized
 * query::ClientResponse messages filled with synthetic rows. generate_execution checks the
 * description, works out the number of batches and then takes one of three paths: vertex batches
 * encoded on demand, edge batches encoded up front, or plain batches encoded once per distinct
 * shape and shared. Cell values follow from row and column numbers alone, so the same description
 * gives the same cells. On each path the last batch carries state 3 and the ones before it state
 * 1.
 */
#include "generator.h"

#include <map>
#include <msgpack.hpp>
#include <tuple>

#include "query.pb.h"

namespace zembrova::standin {
namespace {

using Json = nlohmann::ordered_json;

// Decides where encode_batch puts the rows: as MessagePack bytes in the response's data field, or
// as a typed message in its result field.
enum class Form { kMsgpack, kProtobuf };

// Column j holds, by j mod kKinds, an integer, a text, a double, a boolean and a timestamp.
constexpr uint64_t kKinds = 5;
constexpr uint64_t kFirstTimestampMillis = 1700000000000;
// Keeps generated batches below the size where a gRPC message or the memory of a test run becomes
// the issue instead of the console.
constexpr uint64_t kMaxBatchCells = 10'000'000;

std::string text_value(uint64_t row) { return "text-" + std::to_string(row); }
// The quarter keeps the value from being integral: msgpack-cxx would write 3.0 as an integer, but
// row 3 gives 3.25 and stays a float.
double double_value(uint64_t row) { return static_cast<double>(row) + 0.25; }
uint64_t timestamp_value(uint64_t row) { return kFirstTimestampMillis + row * 1000; }

// pack_str writes only the header with the length, so exactly that many body bytes must follow.
void pack_text(msgpack::packer<msgpack::sbuffer>& packer, const std::string& text) {
  packer.pack_str(static_cast<uint32_t>(text.size()));
  packer.pack_str_body(text.data(), static_cast<uint32_t>(text.size()));
}

// One MessagePack value {"Variant": payload}.
template <typename Payload>
void pack_value(msgpack::packer<msgpack::sbuffer>& packer, const char* variant, Payload payload) {
  // The packer chooses the encoding from Payload's C++ type, which is why callers pass the exact
  // type they want, such as int64_t for "Int64".
  packer.pack_map(1);
  pack_text(packer, variant);
  packer.pack(payload);
}

// Writes [[names], [[values, 0], ...]]. One row of two columns is [["c0","c1"],
// [[[{"Int64":0},{"String":"text-0"}], 0]]]. Row numbers start at 0 in every batch, which lets
// batches of equal size share one encoding.
std::string msgpack_batch(uint64_t rows, uint64_t columns, bool with_label_row) {
  msgpack::sbuffer buffer;
  msgpack::packer<msgpack::sbuffer> packer(buffer);
  packer.pack_array(2);
  packer.pack_array(static_cast<uint32_t>(columns));
  for (uint64_t j = 0; j < columns; ++j) pack_text(packer, "c" + std::to_string(j));
  // The count comes before the elements, so the label row must be included here: 100 rows with a
  // label row announce 101.
  packer.pack_array(static_cast<uint32_t>(rows + (with_label_row ? 1 : 0)));
  for (uint64_t row = 0; row < rows; ++row) {
    packer.pack_array(2);
    packer.pack_array(static_cast<uint32_t>(columns));
    for (uint64_t j = 0; j < columns; ++j) {
      // The kinds repeat every five columns: column 7 has 7 % 5 = 2 and holds doubles.
      switch (j % kKinds) {
        case 0:
          pack_value(packer, "Int64", static_cast<int64_t>(row));
          break;
        case 1:
          pack_value(packer, "String", text_value(row));
          break;
        case 2:
          pack_value(packer, "Double", double_value(row));
          break;
        case 3:
          pack_value(packer, "Boolean", row % 2 == 0);
          break;
        default:
          pack_value(packer, "Timestamp", timestamp_value(row));
          break;
      }
    }
    packer.pack(0);
  }
  if (with_label_row) {
    // The console takes this row as the label map and does not print it.
    packer.pack_array(2);
    // Two empty vectors stand in place of the values, whatever the number of columns.
    packer.pack_array(2);
    for (int i = 0; i < 2; ++i) {
      packer.pack_map(1);
      pack_text(packer, "Vector");
      packer.pack_array(0);
    }
    packer.pack(0);
  }
  return std::string(buffer.data(), buffer.size());
}

// Holds the same cells as msgpack_batch without a label row. The timestamp travels as a plain
// unsigned integer, with nothing in the cell to mark it as a time.
common::DataSetMsg protobuf_batch(uint64_t rows, uint64_t columns) {
  common::DataSetMsg result;
  for (uint64_t j = 0; j < columns; ++j) result.add_header("c" + std::to_string(j));
  for (uint64_t row = 0; row < rows; ++row) {
    // The returned pointer belongs to result and must not be freed here.
    common::ArrayMsg* values = result.add_row();
    for (uint64_t j = 0; j < columns; ++j) {
      common::ValueMsg* value = values->add_value();
      switch (j % kKinds) {
        case 0:
          value->set_valuei64(static_cast<int64_t>(row));
          break;
        case 1:
          value->set_valuestr(text_value(row));
          break;
        case 2:
          value->set_valuedouble(double_value(row));
          break;
        case 3:
          value->set_valuebool(row % 2 == 0);
          break;
        default:
          value->set_valueu64(timestamp_value(row));
          break;
      }
    }
  }
  return result;
}

// A batch of `rows` rows of one column "e", row r holding the edge key from vertex first + r to
// vertex first + r + 1 (label "v", edge label "next"): a chain that grows with every row.
AnswerPtr encode_edge_batch(uint64_t first, uint64_t rows, int state) {
  query::ClientResponse response;
  response.set_state(state);
  common::DataSetMsg* result = response.mutable_result();
  result->add_header("e");
  for (uint64_t row = 0; row < rows; ++row) {
    common::EidMsg* eid = result->add_row()->add_value()->mutable_valueeid();
    // With first = 100, row 1 is the edge 101 to 102 and starts where row 0 ended. The caller
    // passes the batch's first row number, so the chain also runs on across batches.
    eid->mutable_src_vid()->set_id_int(static_cast<int64_t>(first + row));
    eid->mutable_src_vid()->set_label("v");
    eid->mutable_dst_vid()->set_id_int(static_cast<int64_t>(first + row + 1));
    eid->mutable_dst_vid()->set_label("v");
    eid->set_label("next");
  }
  auto answer = std::make_shared<Answer>();
  answer->bytes = response.SerializeAsString();
  return answer;
}

// A batch of `rows` rows of one column "v", row r holding the vertex first + r (label "v") with
// one text property of `property_bytes` bytes.
AnswerPtr encode_vertex_batch(uint64_t first, uint64_t rows, uint64_t property_bytes, int state) {
  query::ClientResponse response;
  response.set_state(state);
  common::DataSetMsg* result = response.mutable_result();
  result->add_header("v");
  const std::string property(property_bytes, 'p');
  for (uint64_t row = 0; row < rows; ++row) {
    common::VertexMsg* vertex = result->add_row()->add_value()->mutable_valuevertex();
    vertex->mutable_vid()->set_id_int(static_cast<int64_t>(first + row));
    vertex->mutable_vid()->set_label("v");
    // With property_bytes 0 the property is still added, holding an empty text.
    vertex->add_properties()->set_valuestr(property);
  }
  auto answer = std::make_shared<Answer>();
  answer->bytes = response.SerializeAsString();
  return answer;
}

// label_row matters only for the MessagePack form; the protobuf branch ignores it.
AnswerPtr encode_batch(Form form, uint64_t rows, uint64_t columns, int state, bool label_row) {
  query::ClientResponse response;
  response.set_state(state);
  if (form == Form::kMsgpack) {
    response.set_data(msgpack_batch(rows, columns, label_row));
  } else {
    *response.mutable_result() = protobuf_batch(rows, columns);
  }
  auto answer = std::make_shared<Answer>();
  answer->bytes = response.SerializeAsString();
  return answer;
}

tl::expected<uint64_t, std::string> count(const Json& description, const char* key,
                                          uint64_t minimum) {
  // contains must come first, since reading a missing key of a const object is undefined. A parsed
  // -1, 2.0 or "5" is not an unsigned number and is refused.
  if (!description.contains(key) || !description[key].is_number_unsigned() ||
      description[key].get<uint64_t>() < minimum) {
    return tl::unexpected("\"" + std::string(key) +
                          "\" must be an integer >= " + std::to_string(minimum));
  }
  return description[key].get<uint64_t>();
}

}  // namespace

tl::expected<Execution, std::string> generate_execution(const Json& description) {
  if (!description.is_object()) return tl::unexpected(std::string("must be an object"));
  // Refusing unknown keys makes a misspelt optional key such as "edge" an error instead of
  // silently yielding plain rows.
  for (const auto& [key, value] : description.items()) {
    if (key != "rows" && key != "batch" && key != "columns" && key != "form" && key != "edges" &&
        key != "vertices") {
      return tl::unexpected("unknown key \"" + key + "\"");
    }
  }
  // All three are required, also for edges and vertices, where "columns" counts only towards the
  // size limit.
  auto rows = count(description, "rows", 0);
  auto batch = count(description, "batch", 1);
  auto columns = count(description, "columns", 1);
  for (const auto* checked : {&rows, &batch, &columns}) {
    if (!*checked) return tl::unexpected(checked->error());
  }
  // A missing "form" becomes an empty string, which the next test refuses.
  std::string form_name = description.value("form", "");
  if (form_name != "msgpack" && form_name != "protobuf") {
    return tl::unexpected(std::string("\"form\" must be \"msgpack\" or \"protobuf\""));
  }
  Form form = form_name == "msgpack" ? Form::kMsgpack : Form::kProtobuf;
  if (*batch * *columns > kMaxBatchCells || *batch > UINT32_MAX - 1) {
    return tl::unexpected(std::string("a batch of that size is too large"));
  }

  // Rounds up, and the last batch takes the remainder: 25 rows in batches of 10 make 3 batches,
  // the last with 25 - 20 = 5. Zero rows still make one empty batch, so that a final answer with
  // state 3 is sent.
  uint64_t batches = *rows == 0 ? 1 : (*rows + *batch - 1) / *batch;
  uint64_t last_rows = *rows - (batches - 1) * *batch;
  if (description.contains("vertices")) {
    auto property_bytes = count(description, "vertices", 0);
    if (!property_bytes || form != Form::kProtobuf || description.contains("edges")) {
      return tl::unexpected(std::string(
          "\"vertices\" must be an integer >= 0, with \"form\": \"protobuf\" and no \"edges\""));
    }
    // Every batch differs, and all of them may take far more than the memory: each is encoded
    // when it is asked for.
    Execution execution;
    // Captures by value because the function runs after this one has returned and its locals are
    // gone. Batch b starts at row b * batch.
    execution.append_generated(
        [batch = *batch, batches, last_rows, bytes = *property_bytes](std::size_t b) {
          const bool last = b + 1 == batches;
          return encode_vertex_batch(b * batch, last ? last_rows : batch, bytes, last ? 3 : 1);
        },
        batches);
    return execution;
  }
  if (description.contains("edges")) {
    // Even "edges": false is refused; plain rows are asked for by leaving the key out.
    if (description["edges"] != true || form != Form::kProtobuf) {
      return tl::unexpected(std::string("\"edges\" must be true, with \"form\": \"protobuf\""));
    }
    // Every batch differs: each is encoded on its own.
    Execution execution;
    for (uint64_t b = 0; b < batches; ++b) {
      const bool last = b + 1 == batches;
      execution.append(encode_edge_batch(b * *batch, last ? last_rows : *batch, last ? 3 : 1));
    }
    return execution;
  }
  // Batches differ only in row count, state and label row: encode each combination once.
  std::map<std::tuple<uint64_t, int, bool>, AnswerPtr> encoded;
  auto answer = [&](uint64_t size, int state, bool label_row) {
    // Settled before the lookup, so that requests differing only in a label row that would not be
    // written share one entry. An empty batch gets none.
    label_row = label_row && form == Form::kMsgpack && size > 0;
    // The map creates a null pointer for a new key, so null means not encoded yet.
    AnswerPtr& slot = encoded[{size, state, label_row}];
    if (!slot) slot = encode_batch(form, size, *columns, state, label_row);
    return slot;
  };

  Execution execution;
  if (batches == 1) {
    execution.append(answer(last_rows, 3, true));
  } else {
    // Only the first batch carries the label row. For 25 rows in batches of 10 this sends 10 rows
    // with it, 10 without, then 5 with state 3.
    execution.append(answer(*batch, 1, true));
    // There are at least two batches here, so the repeat count cannot wrap below zero.
    execution.append(answer(*batch, 1, false), batches - 2);
    execution.append(answer(last_rows, 3, false));
  }
  return execution;
}

}  // namespace zembrova::standin
