#pragma once
// Protocol values for tests, built in one call each.

#include <cstdint>
#include <string>
#include <vector>

#include "common.pb.h"

namespace zembrova::testing {

inline common::ValueMsg i32(int v) {
  common::ValueMsg value;
  value.set_valuei32(v);
  return value;
}

inline common::ValueMsg text(const std::string& s) {
  common::ValueMsg value;
  value.set_valuestr(s);
  return value;
}

inline common::VidMsg vid(std::int64_t id, const std::string& label) {
  common::VidMsg v;
  v.set_id_int(id);
  v.set_label(label);
  return v;
}

inline common::ValueMsg array(const std::vector<common::ValueMsg>& items) {
  common::ValueMsg value;
  auto* list = value.mutable_valuearray();
  for (const auto& item : items) *list->add_value() = item;
  return value;
}

}  // namespace zembrova::testing
