/*
 * Runs a History against real files in a temporary directory, then checks how the path of that
 * file follows from HOME. Entries go in through add, which drops repeats, out through save, which
 * escapes and bounds them, and back through load, which undoes the escapes or refuses the file.
 * The fixture reads and writes the raw bytes without History, so a mistake made alike in save and
 * load still shows. The path tests change the environment of the whole process, so they hold a
 * guard object that puts HOME back.
 */
#include "console/history.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "support/temp.h"

namespace zembrova::console {
namespace {

using Entries = std::vector<std::string>;

// Copies through iterators, so tests can compare with a plain vector whatever container History
// keeps its entries in.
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

// An entry is compared with the newest one alone: of A A B A A the second and the fifth are
// dropped, while the fourth stays because B stands between.
TEST_F(HistoryFileTest, SkipsConsecutiveDuplicatesOnly) {
  History history(path());
  for (const char* entry : {"A;", "A;", "B;", "A;", "A;"}) history.add(entry);
  ASSERT_TRUE(history.save());
  EXPECT_EQ(content(), "#V2\nA;\nB;\nA;\n");
}

TEST_F(HistoryFileTest, KeepsTheNewestHundredOldestFirst) {
  // With 101 entries and room for 100, "RETURN 1;" is pushed out, so the file begins with "RETURN
  // 2;".
  History history(path());
  for (int i = 1; i <= 101; ++i) history.add("RETURN " + std::to_string(i) + ";");
  ASSERT_TRUE(history.save());

  std::string expected = "#V2\n";
  for (int i = 2; i <= 101; ++i) expected += "RETURN " + std::to_string(i) + ";\n";
  EXPECT_EQ(content(), expected);
}

TEST_F(HistoryFileTest, EscapesLineFeedsAndBackslashesAndReadsThemBack) {
  // The raw string holds one backslash before n and two before c, saved as two and four. Were
  // backslashes not doubled, the typed \n would come back as a line feed. The last two entries end
  // in a backslash, which must not swallow the line feed that ends the entry.
  const Entries entries = {"MATCH (n)\nRETURN n;", R"(RETURN 'a\nb\\c';)", "\\", "x\\"};
  History written(path());
  for (const std::string& entry : entries) written.add(entry);
  ASSERT_TRUE(written.save());
  EXPECT_EQ(content(), "#V2\nMATCH (n)\\nRETURN n;\nRETURN 'a\\\\nb\\\\\\\\c';\n\\\\\nx\\\\\n");

  History read(path());
  ASSERT_TRUE(read.load());
  EXPECT_EQ(entries_of(read), entries);
}

TEST_F(HistoryFileTest, NewFileIsPrivateToItsOwner) {
  History history(path());
  history.add("RETURN 1;");
  ASSERT_TRUE(history.save());
  struct stat info {};
  ASSERT_EQ(stat(path().c_str(), &info), 0);
  // The mask leaves the permission bits alone, since st_mode also carries the file type.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(HistoryFileTest, SavesNothingWhenNothingWasAdded) {
  write("#V2\nA;\n");
  History history(path());
  ASSERT_TRUE(history.load());
  // With the file gone, any write by save would create it again, so its absence proves that
  // nothing was written.
  std::filesystem::remove(path());
  ASSERT_TRUE(history.save());
  EXPECT_FALSE(std::filesystem::exists(path()));

  history.add("A;");  // equal to the newest entry: not added, still nothing to write
  ASSERT_TRUE(history.save());
  EXPECT_FALSE(std::filesystem::exists(path()));

  history.add("B;");
  ASSERT_TRUE(history.save());
  // One new entry makes save write the whole history, the loaded "A;" included, although the file
  // no longer existed.
  EXPECT_EQ(content(), "#V2\nA;\nB;\n");
}

TEST_F(HistoryFileTest, RewritesAShorterFileCompletely) {
  // The old file is over 500 bytes and the new one 7, so writing over it without cutting it would
  // leave a tail of x. This history was never loaded, and save does not merge in what the file
  // held.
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
  // Empty lines are skipped in both forms, a last line needs no line feed, and repeats in a row
  // become one entry. A first line of "#V2" with a carriage return is not the marker: the file is
  // read as the plain form and that line becomes an entry.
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
    ASSERT_TRUE(history.load());
    EXPECT_EQ(entries_of(history), c.entries) << c.file;
  }
}

TEST_F(HistoryFileTest, LoadKeepsTheNewestHundred) {
  std::string file = "#V2\n";
  // Of 0 to 149 the last hundred stay, so the front is 50.
  for (int i = 0; i < 150; ++i) file += std::to_string(i) + "\n";
  write(file);
  History history(path());
  ASSERT_TRUE(history.load());
  ASSERT_EQ(history.entries().size(), History::kMaxEntries);
  EXPECT_EQ(history.entries().front(), "50");
  EXPECT_EQ(history.entries().back(), "149");
}

TEST_F(HistoryFileTest, MissingFileGivesAnEmptyHistory) {
  // The directory is missing too, and load still counts this as success, unlike save on the same
  // kind of path.
  History history((dir_.path() / "absent" / "file").string());
  ASSERT_TRUE(history.load());
  EXPECT_TRUE(history.entries().empty());
}

TEST_F(HistoryFileTest, FileThatIsNoHistoryIsRefusedEarly) {
  struct Case {
    std::string name;
    std::function<void(const std::string&)> make;  // creates the file at the path
    std::string reason;
  };
  // The NUL case passes its length, 11, because a string built from the bare literal would end at
  // the NUL and lose the very byte under test.
  const std::vector<Case> cases = {
      // Endless: only an early stop ends the read at all.
      {"link to /dev/zero",
       [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
       "it is not a text file"},
      {"NUL byte after entries",
       [this](const std::string&) { write(std::string("#V2\nA;\nB\0;\n", 11)); },
       "it is not a text file"},
      {"text beyond the bound",
       [this](const std::string&) {
         std::string text;
         text.reserve(History::kMaxFileBytes + 1);
         while (text.size() <= History::kMaxFileBytes) text += "RETURN 1;\n";
         // Lines of ten bytes are added until the size first exceeds the bound, so the text passes
         // it by ten bytes at most.
         write(text);
       },
       "it is larger than 64 MiB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path());
    c.make(path());
    History history(path());
    // Added before the load to show that a refused load empties the history, earlier entries
    // included.
    history.add("kept from before?");
    Status loaded = history.load();
    ASSERT_FALSE(loaded);
    EXPECT_EQ(loaded.error().kind(), ErrorKind::IoError);
    EXPECT_EQ(loaded.error().carried(),
              "the history file " + path() + " is not loaded: " + c.reason);
    EXPECT_TRUE(history.entries().empty());
    // Not a file the console wrote: the run's entries never replace it.
    const bool regular = std::filesystem::is_regular_file(path());
    // A size is taken for a regular file alone: file_size reports an error for a device such as
    // the link's target.
    const auto size = regular ? std::filesystem::file_size(path()) : 0;
    history.add("RETURN 1;");
    EXPECT_TRUE(history.save());
    EXPECT_EQ(std::filesystem::is_regular_file(path()), regular);
    if (regular) {
      EXPECT_EQ(std::filesystem::file_size(path()), size);
    }
  }
}

// Ten statements of 10 MB would make a file that the next start refuses: what is saved is what
// a load takes, here with a bound of 20 bytes.
TEST_F(HistoryFileTest, SavesOnlyWhatTheNextLoadTakes) {
  // The bound counts bytes as written, escapes and line feeds included: 4 for the marker, 5 for
  // "mid;", 6 for the escaped "a\b;" and 5 for "new;" make exactly 20. "old;" would make it 25.
  constexpr std::size_t kBound = 20;
  const Entries entries = {"old;", "mid;", std::string(kBound, 'x'), "a\\b;", "new;"};
  History history(path(), kBound);
  for (const std::string& entry : entries) history.add(entry);
  ASSERT_TRUE(history.save());
  // The entry too large on its own is skipped; "old;" no longer fits beside the newer ones.
  EXPECT_EQ(content(), "#V2\nmid;\na\\\\b;\nnew;\n");
  EXPECT_EQ(content().size(), kBound);
  // The bound limits the file, not the session: all five entries stay in memory.
  EXPECT_EQ(entries_of(history), entries);
  EXPECT_EQ(history.take_left_out_notice(),
            "the history file " + path() +
                " holds at most 20 bytes: the entries that do not fit are left out of it (the "
                "oldest, and any larger than that)");

  History loaded(path(), kBound);
  ASSERT_TRUE(loaded.load());
  EXPECT_EQ(entries_of(loaded), (Entries{"mid;", "a\\b;", "new;"}));
  // Told once a session, however often entries are left out again.
  history.add("newest;");
  ASSERT_TRUE(history.save());
  // Marker, "new;" and "newest;" take 4 + 5 + 8 = 17 bytes; the 6 of "a\b;" would make 23.
  EXPECT_EQ(content(), "#V2\nnew;\nnewest;\n");
  EXPECT_EQ(history.take_left_out_notice(), std::nullopt);
}

TEST_F(HistoryFileTest, SavesThroughASymbolicLinkToItsTarget) {
  struct Case {
    std::string target;
    std::string written;  // the target's content afterwards; empty for a device
  };
  // Nothing exists at the first target yet, so save has to create it through a dangling link.
  const std::vector<Case> cases = {
      {(dir_.path() / "elsewhere").string(), "#V2\nA;\n"},
      // The usual way to keep no history: saving succeeds and the device stays a device.
      {"/dev/null", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    // Removes the link of the previous round, not what it points to.
    std::filesystem::remove(path());
    std::filesystem::create_symlink(c.target, path());
    History history(path());
    history.add("A;");
    const Status saved = history.save();
    ASSERT_TRUE(saved) << saved.error().debug();
    // A save that renamed a new file onto this path would replace the link itself.
    EXPECT_TRUE(std::filesystem::is_symlink(path()));
    if (c.written.empty()) {
      EXPECT_TRUE(std::filesystem::is_character_file(c.target));
    } else {
      EXPECT_EQ(content(), c.written);
    }
  }
}

// A console that starts while another one saves must read either the old or the new file, never a
// part of one. The writer saves two large histories in turn; every load must give one of them.
TEST_F(HistoryFileTest, LoadNeverSeesAHalfWrittenSave) {
  // Each version fills the history to kMaxEntries, so adding one pushes the other out entirely and
  // no correct save mixes a and b.
  std::vector<Entries> versions(2);
  for (std::size_t i = 0; i < History::kMaxEntries; ++i) {
    versions[0].push_back(std::string(8000, 'a') + std::to_string(i));
    versions[1].push_back(std::string(8000, 'b') + std::to_string(i));
  }
  History first(path());
  for (const std::string& entry : versions[0]) first.add(entry);
  ASSERT_TRUE(first.save());

  std::atomic<bool> stop = false;
  std::thread writer([&] {
    History history(path());
    // Starts at 1 because versions[0] is already on disk; from then on the two alternate.
    for (std::size_t round = 1; !stop; ++round) {
      for (const std::string& entry : versions[round % 2]) history.add(entry);
      if (!history.save()) return;
    }
  });
  int torn = 0;
  for (int i = 0; i < 100; ++i) {
    History reader(path());
    ASSERT_TRUE(reader.load());
    const Entries loaded = entries_of(reader);
    if (loaded != versions[0] && loaded != versions[1]) ++torn;
  }
  // Must come before the join, or the writer's loop would go on and the join would wait for it.
  stop = true;
  writer.join();
  EXPECT_EQ(torn, 0);
}

TEST_F(HistoryFileTest, SaveFailureNamesThePathAndTheReason) {
  // Save does not create missing directories; the system's own reason ends the message.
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
    // Copied at once, because setenv and unsetenv may invalidate the pointer that getenv returned.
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
  // No value means HOME was not set, which differs from an empty HOME and is restored by unsetting
  // it.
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
  // An empty HOME counts as unset. Taken literally it would put the file in the root directory,
  // which the last check rules out.
  HomeVariable empty("");
  EXPECT_EQ(history_file_path(), expected);
  EXPECT_TRUE(expected.ends_with("/.zembrova.history"));
  EXPECT_NE(expected, "/.zembrova.history");
}

TEST(HistoryFilePathTest, RejectsAHomeThatIsNotUtf8) {
  // The byte 0xff occurs nowhere in well-formed UTF-8, so this gives an error instead of a path.
  HomeVariable home("/home/\xff");
  Result<std::string> path = history_file_path();
  ASSERT_FALSE(path);
  EXPECT_EQ(path.error().kind(), ErrorKind::IoError);
}

}  // namespace
}  // namespace zembrova::console
