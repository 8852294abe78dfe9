// The PATH search that the pager's check and the layout programs use.

#include "text/program_path.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/temp.h"

namespace zembrova {
namespace {

using testing::TempDir;

TEST(ProgramPathTest, FindOnPathTakesTheFirstExecutableFile) {
  const TempDir dir;
  dir.write_file("a/tool", "not executable");
  const auto b = dir.write_file("b/tool", "#!/bin/sh\n");
  std::filesystem::permissions(b, std::filesystem::perms::owner_all);
  std::filesystem::create_directories(dir.path() / "c/tool");  // a directory, not a program
  const std::string a_dir = (dir.path() / "a").string();
  const std::string b_dir = (dir.path() / "b").string();
  const std::string c_dir = (dir.path() / "c").string();
  EXPECT_EQ(text::find_on_path("tool", c_dir + ":" + a_dir + ":" + b_dir), b.string());
  EXPECT_EQ(text::find_on_path("tool", c_dir + ":" + a_dir), "");
  EXPECT_EQ(text::find_on_path("tool", ""), "");
}

}  // namespace
}  // namespace zembrova
