#include "client/proc_manager.h"

#include <gtest/gtest.h>

namespace zembrova {
namespace {

TEST(ProcManagerTest, StoresReplacesAndHandsOutCopies) {
  ProcManager store;
  EXPECT_EQ(store.get_proc("P1"), std::nullopt);
  store.insert("P1", " A; ");
  std::optional<std::string> first = store.get_proc("P1");
  store.insert("P1", " B; ");
  EXPECT_EQ(first, " A; ");  // a body being run is not changed by a redefinition
  EXPECT_EQ(store.get_proc("P1"), " B; ");
  EXPECT_EQ(store.get_proc("p1"), std::nullopt);  // names compare exactly
}

TEST(ProcManagerTest, ProcessWideStoreIsOneInstance) {
  PROC_MANAGER().insert("PROC_MANAGER_TEST", "X;");
  EXPECT_EQ(&PROC_MANAGER(), &PROC_MANAGER());
  EXPECT_EQ(PROC_MANAGER().get_proc("PROC_MANAGER_TEST"), "X;");
}

}  // namespace
}  // namespace zembrova
