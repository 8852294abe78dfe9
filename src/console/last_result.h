#pragma once
// LastResult: what \gset takes from the last statement that ran in the interactive console: the
// column names and the cells of its result's first row, each as the table shows it, and how many
// rows the result had.

#include <cstdint>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <utility>
#include <vector>

#include "output/batch.h"
#include "settings/client_config.h"

namespace zembrova::console {

class LastResult {
 public:
  // A statement starts: the result before it is forgotten.
  void begin();
  // Each batch of the statement's result, as it is shown.
  void see(const output::Batch& batch);
  // The statement has ended, with a whole result or not.
  void end(bool finished) { finished_ = finished; }

  // Stores each column of the result's one row as the parameter PREFIX + its name, with the
  // cell's text; sets nothing and says why ("\gset: ...") when there is no whole result, it has
  // no row or more than one, or a name or value cannot be a parameter (settings/params.h).
  tl::expected<void, std::string> store(std::string_view prefix, ParamMap& params) const;

 private:
  bool finished_ = false;
  std::uint64_t rows_ = 0;
  // The first row: each column's name and its cell's text.
  std::vector<std::pair<std::string, std::string>> first_row_;
};

}  // namespace zembrova::console
