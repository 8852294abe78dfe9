#include "console/history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/temp.h"

namespace zembrova::console {
namespace {

using Entries = std::vector<std::string>;

Entries entries_of(const History& history) {
  return {history.entries().begin(), history.entries().end()};
}

class HistoryFileTest : public ::testing::Test {
 protected:
  std::string path() const { return (dir_.path() / ".zembrova.history").string(); }
  std::string content() const { return dir_.read_file(".zembrova.history"); }
  void write(std::string_view content) const { dir_.write_file(".zembrova.history", content); }

  testing::TempDir dir_;
};

TEST_F(HistoryFileTest, SkipsConsecutiveDuplicatesOnly) {
  History history(path());
  for (const char* entry : {"A;", "A;", "B;", "A;", "A;"}) history.add(entry);
  ASSERT_TRUE(history.save());
  EXPECT_EQ(content(), "#V2\nA;\nB;\nA;\n");
}

TEST_F(HistoryFileTest, KeepsTheNewestHundredOldestFirst) {
  History history(path());
  for (int i = 1; i <= 101; ++i) history.add("RETURN " + std::to_string(i) + ";");
  ASSERT_TRUE(history.save());

  std::string expected = "#V2\n";
  for (int i = 2; i <= 101; ++i) expected += "RETURN " + std::to_string(i) + ";\n";
  EXPECT_EQ(content(), expected);
}

TEST_F(HistoryFileTest, EscapesLineFeedsAndBackslashesAndReadsThemBack) {
  const Entries entries = {"MATCH (n)\nRETURN n;", R"(RETURN 'a\nb\\c';)", "\\", "x\\"};
  History written(path());
  for (const std::string& entry : entries) written.add(entry);
  ASSERT_TRUE(written.save());
  EXPECT_EQ(content(), "#V2\nMATCH (n)\\nRETURN n;\nRETURN 'a\\\\nb\\\\\\\\c';\n\\\\\nx\\\\\n");

  History read(path());
  read.load();
  EXPECT_EQ(entries_of(read), entries);
}

TEST_F(HistoryFileTest, NewFileIsPrivateToItsOwner) {
  History history(path());
  history.add("RETURN 1;");
  ASSERT_TRUE(history.save());
  struct stat info {};
  ASSERT_EQ(stat(path().c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(HistoryFileTest, SavesNothingWhenNothingWasAdded) {
  write("#V2\nA;\n");
  History history(path());
  history.load();
  std::filesystem::remove(path());
  ASSERT_TRUE(history.save());
  EXPECT_FALSE(std::filesystem::exists(path()));

  history.add("A;");  // equal to the newest entry: not added, still nothing to write
  ASSERT_TRUE(history.save());
  EXPECT_FALSE(std::filesystem::exists(path()));

  history.add("B;");
  ASSERT_TRUE(history.save());
  EXPECT_EQ(content(), "#V2\nA;\nB;\n");
}

TEST_F(HistoryFileTest, RewritesAShorterFileCompletely) {
  write("#V2\n" + std::string(500, 'x') + "\n");
  History history(path());
  history.add("A;");
  ASSERT_TRUE(history.save());
  EXPECT_EQ(content(), "#V2\nA;\n");
}

TEST_F(HistoryFileTest, LoadsBothFileForms) {
  struct Case {
    std::string file;
    Entries entries;
  };
  const std::vector<Case> cases = {
      {"#V2\nA;\n\nB\\nC;\n", {"A;", "B\nC;"}},
      {"#V2\r\nA;\n", {"#V2\r", "A;"}},
      // Without the "#V2" line every line is an entry as it stands.
      {"A;\n\nB\\nC;\nD\\\\;", {"A;", "B\\nC;", "D\\\\;"}},
      {"", {}},
      {"#V2\n", {}},
      {"#V2\nA;\nA;\nB;", {"A;", "B;"}},
  };
  for (const Case& c : cases) {
    write(c.file);
    History history(path());
    history.load();
    EXPECT_EQ(entries_of(history), c.entries) << c.file;
  }
}

TEST_F(HistoryFileTest, LoadKeepsTheNewestHundred) {
  std::string file = "#V2\n";
  for (int i = 0; i < 150; ++i) file += std::to_string(i) + "\n";
  write(file);
  History history(path());
  history.load();
  ASSERT_EQ(history.entries().size(), History::kMaxEntries);
  EXPECT_EQ(history.entries().front(), "50");
  EXPECT_EQ(history.entries().back(), "149");
}

TEST_F(HistoryFileTest, MissingFileGivesAnEmptyHistory) {
  History history((dir_.path() / "absent" / "file").string());
  history.load();
  EXPECT_TRUE(history.entries().empty());
}

TEST_F(HistoryFileTest, SaveFailureNamesThePathAndTheReason) {
  const std::string unreachable = (dir_.path() / "absent" / "file").string();
  History history(unreachable);
  history.add("A;");
  Status saved = history.save();
  ASSERT_FALSE(saved);
  EXPECT_EQ(saved.error().kind(), ErrorKind::IoError);
  EXPECT_EQ(saved.error().carried(),
            "cannot save the history file " + unreachable + ": No such file or directory");
}

// Sets HOME for one test and puts the old value back afterwards.
class HomeVariable {
 public:
  explicit HomeVariable(const char* value) {
    if (const char* old = std::getenv("HOME")) old_ = old;
    if (value != nullptr) {
      setenv("HOME", value, 1);
    } else {
      unsetenv("HOME");
    }
  }
  ~HomeVariable() {
    if (old_) {
      setenv("HOME", old_->c_str(), 1);
    } else {
      unsetenv("HOME");
    }
  }

 private:
  std::optional<std::string> old_;
};

TEST(HistoryFilePathTest, UsesHomeVariableWhenSet) {
  HomeVariable home("/home/ann");
  EXPECT_EQ(history_file_path(), "/home/ann/.zembrova.history");
}

TEST(HistoryFilePathTest, FallsBackToTheUserDatabase) {
  std::string expected;
  {
    HomeVariable unset(nullptr);
    Result<std::string> path = history_file_path();
    ASSERT_TRUE(path) << path.error().debug();
    expected = *path;
  }
  HomeVariable empty("");
  EXPECT_EQ(history_file_path(), expected);
  EXPECT_TRUE(expected.ends_with("/.zembrova.history"));
  EXPECT_NE(expected, "/.zembrova.history");
}

TEST(HistoryFilePathTest, RejectsAHomeThatIsNotUtf8) {
  HomeVariable home("/home/\xff");
  Result<std::string> path = history_file_path();
  ASSERT_FALSE(path);
  EXPECT_EQ(path.error().kind(), ErrorKind::IoError);
}

}  // namespace
}  // namespace zembrova::console
