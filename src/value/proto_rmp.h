#pragma once
// Reads protocol messages (values, graph elements, schema definitions) from the MessagePack
// result form, driven by their descriptors: fields in declaration order, the oneof `object` of
// ValueMsg as a union by variant index or name, bytes fields as byte lists, optional and message
// fields nil when absent.

#include <google/protobuf/message.h>

#include "value/rmp_reader.h"

namespace zembrova::value {

// Reads one record into message (which should be empty). Works for every message of the
// common package reachable from the schema messages.
bool read_message(RmpReader& reader, google::protobuf::Message& message);

}  // namespace zembrova::value
