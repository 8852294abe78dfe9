/*
 * Keeps two label maps, one for vertices and one for edges, under a single byte total that learn
 * updates and find leaves alone.
 */
#include "output/property_names.h"

namespace zembrova::output {

std::size_t PropertyNames::cost(std::string_view label, const std::vector<std::string>& names) {
  std::size_t bytes = label.size() + sizeof(std::string);
  for (const std::string& name : names) bytes += name.size() + sizeof(std::string);
  return bytes;
}

void PropertyNames::learn(bool vertex, std::string_view label, std::vector<std::string> names) {
  ByLabel& labels = vertex ? vertices_ : edges_;
  const auto found = labels.find(label);
  const std::size_t before = found == labels.end() ? 0 : cost(label, found->second);
  const std::size_t after = cost(label, names);
  if (found == labels.end() && labels.size() >= kMaxLabels) return;
  // The total already includes the label's old cost, so subtracting first cannot wrap: 500 held,
  // 100 before and 150 after gives 550. A refused replacement leaves the earlier names in place.
  if (bytes_ - before + after > kMaxBytes) return;
  bytes_ = bytes_ - before + after;
  if (found == labels.end()) {
    labels.emplace(std::string(label), std::move(names));
  } else {
    found->second = std::move(names);
  }
}

const std::vector<std::string>* PropertyNames::find(bool vertex, std::string_view label) const {
  const ByLabel& labels = vertex ? vertices_ : edges_;
  const auto found = labels.find(label);
  return found == labels.end() ? nullptr : &found->second;
}

}  // namespace zembrova::output
