#pragma once
// Reads a DataSet and the values in it from the MessagePack result form.

#include "value/data_set.h"
#include "value/rmp_reader.h"

namespace zembrova::value {

// Reads one DataSet record into out; on failure the reader holds the description. Each row is read
// over a value list taken from spare_rows, while there are any, instead of allocating its own.
bool read_data_set(RmpReader& reader, DataSet& out, SpareRows* spare_rows = nullptr);

}  // namespace zembrova::value
