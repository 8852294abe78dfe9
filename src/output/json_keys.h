#pragma once
// The keys under which jsonl writes the cells of a row.

#include <cstddef>
#include <string>
#include <vector>

namespace zembrova::output {

struct UniqueKeys {
  std::vector<std::string> keys;  // one per name, in the same order
  // The candidate keys looked up to find them: a measure of the work, which grows about
  // linearly with the number of names.
  std::size_t lookups = 0;
};

// The keys of `names` (the column names, then the positions of cells beyond them counted from
// 1): a name is its own key where it first appears; a repeat gets "_2", "_3", ...: the smallest
// suffix that makes the key differ from every name and every key before it (names "a, a, a_2"
// give "a, a_3, a_2").
UniqueKeys unique_keys(const std::vector<std::string>& names);

}  // namespace zembrova::output
