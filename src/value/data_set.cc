/*
 * Decodes a result batch, turning the reader's failure into a DecodeFail, and carries row storage
 * between batches: recycle_rows fills the spare lists and the next decode uses them up.
 */
#include "value/data_set.h"

#include "value/rmp_decode.h"

namespace zembrova::value {
namespace {

Result<DataSet> decode(std::string_view bytes, SpareRows* spare_rows) {
  RmpReader reader(bytes);
  DataSet data;
  if (!read_data_set(reader, data, spare_rows)) {
    return fail(ErrorKind::DecodeFail, "invalid MessagePack result: " + reader.failure());
  }
  return data;
}

}  // namespace

Result<DataSet> DataSet::new_from_rmp_msg(std::string_view bytes) { return decode(bytes, nullptr); }

Result<DataSet> DataSet::new_from_rmp_msg(std::string_view bytes, SpareRows& spare_rows) {
  Result<DataSet> decoded = decode(bytes, &spare_rows);
  // Runs after a failed decode too; clear() would keep the outer vector's buffer.
  SpareRows().swap(spare_rows);
  return decoded;
}

void DataSet::recycle_rows(SpareRows& spare_rows) {
  spare_rows.reserve(spare_rows.size() + rows.size());
  for (Row& row : rows) spare_rows.push_back(std::move(row.data));
  *this = DataSet();
}

}  // namespace zembrova::value
