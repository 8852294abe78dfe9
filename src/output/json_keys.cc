#include "output/json_keys.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>

namespace zembrova::output {

UniqueKeys unique_keys(const std::vector<std::string>& names) {
  UniqueKeys result;
  result.keys.reserve(names.size());  // the views in `given` point into these strings
  const std::unordered_set<std::string_view> taken(names.begin(), names.end());
  std::unordered_set<std::string_view> given;
  // Per repeated name the suffix to try next: every smaller one made a key already given or
  // a name, and stays so, which keeps the search linear however often a name repeats.
  std::unordered_map<std::string_view, int> next_suffix;
  for (const std::string& name : names) {
    if (!given.contains(name)) {
      result.keys.push_back(name);
      given.insert(result.keys.back());
      continue;
    }
    int& suffix = next_suffix.try_emplace(name, 2).first->second;
    std::string key;
    for (;; ++suffix) {
      key.assign(name);
      key += '_';
      key += std::to_string(suffix);
      ++result.lookups;
      if (!taken.contains(key) && !given.contains(key)) break;
    }
    ++suffix;
    result.keys.push_back(std::move(key));
    given.insert(result.keys.back());
  }
  return result;
}

}  // namespace zembrova::output
