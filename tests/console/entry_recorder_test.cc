/*
 * Follows entries through EntryRecorder to the three places that keep them: the in-memory History,
 * the line editor's recall list and the history file. An editor that merely collects what it is
 * given makes the second of these visible. One test saves successfully, the other uses a path that
 * cannot be written, with only_warn both ways.
 */
#include "console/entry_recorder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "support/temp.h"

namespace zembrova::console {
namespace {

// Keeps the entries it is given to recall.
class RecallingEditor : public LineEditor {
 public:
  ReadOutcome read_line(std::string_view /*prompt*/) override {
    return {ReadOutcome::Kind::kEndOfInput, {}};
  }
  void add_history(std::string_view entry) override { recalled.emplace_back(entry); }

  std::vector<std::string> recalled;
};

TEST(EntryRecorderTest, KeepsEachEntryInTheHistoryTheEditorAndTheFile) {
  const testing::TempDir dir;
  History history((dir.path() / "history").string());
  RecallingEditor editor;
  EntryRecorder entries(history, editor, /*only_warn=*/false);
  // The second "A;" repeats the entry just before it: record succeeds, yet none of the three
  // places keeps it twice.
  for (const char* entry : {"A;", "A;", "\\e", "B;\nC;"}) ASSERT_TRUE(entries.record(entry));

  const std::vector<std::string> kept = {"A;", "\\e", "B;\nC;"};
  EXPECT_EQ(std::vector<std::string>(history.entries().begin(), history.entries().end()), kept);
  EXPECT_EQ(editor.recalled, kept);
  // Each entry takes one line after the header, so a line break is written as \n and a backslash
  // is doubled to keep the two distinct.
  EXPECT_EQ(dir.read_file("history"), "#V2\nA;\n\\\\e\nB;\\nC;\n");
}

// A history file that cannot be written fails each record, or is warned of once.
TEST(EntryRecorderTest, AFileThatCannotBeSavedFailsOrIsWarnedOfOnce) {
  const testing::TempDir dir;
  const std::string path = (dir.path() / "history").string();
  // A directory at the history's path makes the save fail whatever the user's rights, even for
  // root.
  ASSERT_EQ(mkdir(path.c_str(), 0700), 0);
  for (const bool only_warn : {false, true}) {
    SCOPED_TRACE(only_warn);
    History history(path);
    RecallingEditor editor;
    EntryRecorder entries(history, editor, only_warn);
    ::testing::internal::CaptureStderr();
    const Status first = entries.record("A;");
    const Status second = entries.record("B;");
    const std::string err = ::testing::internal::GetCapturedStderr();

    EXPECT_EQ(static_cast<bool>(first), only_warn);
    EXPECT_EQ(static_cast<bool>(second), only_warn);
    EXPECT_EQ(err, only_warn ? "Attention: cannot save the history file " + path +
                                   ": Is a directory; the history is kept in memory only\n"
                             : "");
    // A failed save does not stop the recall: the editor gets both entries in either mode.
    EXPECT_EQ(editor.recalled, (std::vector<std::string>{"A;", "B;"}));
  }
}

}  // namespace
}  // namespace zembrova::console
