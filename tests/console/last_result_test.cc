// What \gset takes from the last result: its one row over any number of batches, all or nothing.
#include "console/last_result.h"

#include <gtest/gtest.h>

#include "settings/params.h"
#include "support/text_batch.h"

namespace zembrova::console {
namespace {

using testing::TextBatch;

TEST(LastResultTest, TheOneRowOverItsBatches) {
  LastResult last;
  ParamMap params;
  // Before any statement has begun there is no result, and store answers with a refusal.
  EXPECT_EQ(last.store("", params),
            tl::unexpected(
                std::string("\\gset: the last statement gave no whole result; nothing is set")));
  last.begin();
  // Batches without rows before and after the one with a row do not matter: rows are counted over
  // the whole result, here 0 + 1 + 0.
  last.see(TextBatch({"a", "b"}, {}));
  last.see(TextBatch({"a", "b"}, {{"1", "x y"}}));
  last.see(TextBatch({"a", "b"}, {}));
  last.end(true);
  ASSERT_TRUE(last.store("", params));
  ASSERT_TRUE(last.store("p", params));
  // The prefix goes before the column name, so the second store adds pa and pb beside a and b.
  EXPECT_EQ(params.size(), 4u);
  EXPECT_EQ(params.at("b").value, "x y");
  EXPECT_EQ(params.at("pa").value, "1");
  EXPECT_EQ(params.at("pa").origin.describe(), "\\gset");

  // A statement that did not finish leaves no result, though it showed a row.
  last.begin();
  last.see(TextBatch({"a"}, {{"2"}}));
  last.end(false);
  EXPECT_FALSE(last.store("", params));
  // The refused store leaves the earlier value: a is still 1, not the 2 of the unfinished
  // statement.
  EXPECT_EQ(params.at("a").value, "1");
}

TEST(LastResultTest, RefusedResultsSetNothing) {
  ParamMap params;
  ASSERT_TRUE(set_param(params, "kept", "v", {}));
  // The cases share params, so a name set by a refused store would raise the count above this one.
  const std::size_t before = params.size();
  struct Case {
    std::vector<TextBatch> batches;
    std::string prefix;
    std::string refusal;
  };
  std::vector<Case> cases;
  // Each batch alone would pass as one row; the refusal needs the sum over both.
  cases.push_back({{TextBatch({"a"}, {{"1"}}), TextBatch({"a"}, {{"2"}})},
                   "",
                   "\\gset: the result has 2 rows, not one; nothing is set"});
  cases.push_back({{TextBatch({"a"}, {})}, "", "\\gset: the result has no row; nothing is set"});
  // The good column before the bad one is not set either.
  cases.push_back({{TextBatch({"good", "a b"}, {{"1", "2"}})},
                   "",
                   "\\gset: invalid parameter name \"a b\" (1 to 64 letters, digits and _, not "
                   "starting with a digit); nothing is set"});
  // The name is checked after joining: x is valid alone, but 9x starts with a digit.
  cases.push_back({{TextBatch({"x"}, {{"1"}})},
                   "9",
                   "\\gset: invalid parameter name \"9x\" (1 to 64 letters, digits and _, not "
                   "starting with a digit); nothing is set"});
  for (const Case& c : cases) {
    LastResult last;
    last.begin();
    for (const TextBatch& batch : c.batches) last.see(batch);
    last.end(true);
    EXPECT_EQ(last.store(c.prefix, params), tl::unexpected(c.refusal));
    EXPECT_EQ(params.size(), before);
    // The count would not show an overwritten value, so the value is compared too.
    EXPECT_EQ(params.at("kept").value, "v");
  }
}

}  // namespace
}  // namespace zembrova::console
