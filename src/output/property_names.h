#pragma once
// PropertyNames: the property names of vertex and edge labels that the schema values of a
// session's results gave (such as a SHOW SCHEMA result), kept for the rest of the session so that
// the graphs of later statements name their elements' properties. A later schema of a label
// replaces the names an earlier one gave: it is the schema as it stands now.
//
// Bounded: at most kMaxLabels labels of each kind and kMaxBytes of names together; a label that
// would go beyond either is not kept (its properties are named as the statement's own schema
// values name them, else by position).

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zembrova::output {

class PropertyNames {
 public:
  static constexpr std::size_t kMaxLabels = 10'000;
  static constexpr std::size_t kMaxBytes = std::size_t{4} << 20;

  // Keeps `names` (by position) for the vertices (edges) labelled `label`.
  void learn(bool vertex, std::string_view label, std::vector<std::string> names);
  // The names kept for the label, or nullptr.
  const std::vector<std::string>* find(bool vertex, std::string_view label) const;

 private:
  struct TextHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view text) const {
      return std::hash<std::string_view>{}(text);
    }
  };
  using ByLabel =
      std::unordered_map<std::string, std::vector<std::string>, TextHash, std::equal_to<>>;
  // The bytes a label with these names counts for.
  static std::size_t cost(std::string_view label, const std::vector<std::string>& names);

  ByLabel vertices_;
  ByLabel edges_;
  std::size_t bytes_ = 0;
};

}  // namespace zembrova::output
