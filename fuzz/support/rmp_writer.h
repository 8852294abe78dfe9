#pragma once
// Writes a decoded result back in the MessagePack result form, so that decoding, writing and
// decoding again can be compared, and so that seed inputs can be built from values.
//
// One spelling of each form: records as arrays in declaration order, unions as one-entry maps
// keyed by variant index (None bare, as its index), byte lists as arrays of integers, integers in
// their shortest family, Float as float 32 and Double as float 64 (whole numbers included), Json as
// its compact text and BigDecimal as its plain text. Protocol messages follow their descriptors: a
// oneof or an absent field with presence is nil.

#include <google/protobuf/message.h>

#include <string>

#include "value/data_set.h"

namespace zembrova::fuzz {

std::string write_data_set(const value::DataSet& data_set);

}  // namespace zembrova::fuzz
