#include "console/last_result.h"

#include <algorithm>

#include "settings/params.h"

namespace zembrova::console {

void LastResult::begin() {
  finished_ = false;
  rows_ = 0;
  first_row_.clear();
}

void LastResult::see(const output::Batch& batch) {
  // Only the first row is kept: a later one only makes the result one that \gset refuses.
  if (rows_ == 0 && batch.row_count() > 0) {
    const std::size_t cells = std::min(batch.column_count(), batch.cell_count(0));
    for (std::size_t cell = 0; cell < cells; ++cell) {
      std::string text;
      batch.append_text(0, cell, text);
      first_row_.emplace_back(std::string(batch.column_name(cell)), std::move(text));
    }
  }
  rows_ += batch.row_count();
}

tl::expected<void, std::string> LastResult::store(std::string_view prefix, ParamMap& params) const {
  const auto refuse = [](std::string why) { return tl::unexpected("\\gset: " + why); };
  if (!finished_) return refuse("the last statement gave no whole result; nothing is set");
  if (rows_ == 0) return refuse("the result has no row; nothing is set");
  if (rows_ > 1) {
    return refuse("the result has " + std::to_string(rows_) + " rows, not one; nothing is set");
  }
  // All or nothing: a column that cannot be a parameter leaves every parameter as it was.
  ParamMap changed = params;
  for (const auto& [column, text] : first_row_) {
    if (auto set = set_param(changed, std::string(prefix) + column, text,
                             {.source = Origin::Source::kCommand, .name = "\\gset"});
        !set) {
      return refuse(set.error() + "; nothing is set");
    }
  }
  params = std::move(changed);
  return {};
}

}  // namespace zembrova::console
