#include "console/console_output.h"

#include <gtest/gtest.h>

#include <iostream>
#include <sstream>
#include <string>

#include "support/temp.h"

namespace zembrova::console {
namespace {

// An editor that only remembers where it was told to draw.
class DrawingEditor final : public LineEditor {
 public:
  ReadOutcome read_line(std::string_view) override { return {ReadOutcome::Kind::kEndOfInput, {}}; }
  void add_history(std::string_view) override {}
  void draw_on(std::FILE* out) override { drawn_on = out; }

  std::FILE* drawn_on = nullptr;
};

bool never_waits(const std::function<void()>&, const std::function<void()>&) {
  ADD_FAILURE() << "the open waited";
  return false;
}

std::unique_ptr<OutputFile> opened(const std::string& path) {
  auto file = OutputFile::open(path, never_waits);
  EXPECT_TRUE(file) << file.error();
  return file ? std::move(*file) : nullptr;
}

// Sends what is written to std::cout and std::cerr (thus to the messages, which write through
// their buffers) into strings while it exists.
class CapturedStreams {
 public:
  CapturedStreams()
      : out_buffer_(std::cout.rdbuf(out_.rdbuf())), err_buffer_(std::cerr.rdbuf(err_.rdbuf())) {}
  ~CapturedStreams() {
    std::cout.rdbuf(out_buffer_);
    std::cerr.rdbuf(err_buffer_);
  }
  std::string out() const { return out_.str(); }
  std::string err() const { return err_.str(); }

 private:
  std::ostringstream out_;
  std::ostringstream err_;
  std::streambuf* const out_buffer_;
  std::streambuf* const err_buffer_;
};

// No pager is set: begin_statement never starts one, whatever it is given.
StatementStreams begin(ConsoleOutput& output) {
  return output.begin_statement([] { ADD_FAILURE() << "a pager stopped"; }, false);
}

TEST(ConsoleOutputTest, MessagesAndPromptsFollowTheFormat) {
  const CapturedStreams captured;
  DrawingEditor editor;
  ConsoleOutput output(format::Settings{}, editor);  // the table format
  EXPECT_EQ(editor.drawn_on, stdout);
  output.messages() << "in the table format" << std::endl;
  StatementStreams streams = begin(output);
  EXPECT_EQ(streams.rows, stdout);
  EXPECT_EQ(streams.lines, stdout);
  EXPECT_EQ(streams.errors, nullptr);
  EXPECT_FALSE(output.end_statement());

  // The data-only formats keep standard output for the rows.
  output.set_format(format::Format::kCsv, false);
  EXPECT_EQ(editor.drawn_on, stderr);
  output.messages() << "in csv" << std::endl;
  streams = begin(output);
  EXPECT_EQ(streams.rows, stdout);
  EXPECT_EQ(streams.lines, stderr);
  EXPECT_FALSE(output.end_statement());
  EXPECT_TRUE(output.end().is_finished());
  EXPECT_EQ(captured.out(), "in the table format\n");
  EXPECT_EQ(captured.err(), "in csv\n");
}

TEST(ConsoleOutputTest, AnOutputFileTakesWhatWouldGoToStandardOutputButTheErrors) {
  const testing::TempDir dir;
  const std::string path = (dir.path() / "out.txt").string();
  const CapturedStreams captured;
  DrawingEditor editor;
  ConsoleOutput output(format::Settings{}, editor);  // the table format
  output.send_results_to(opened(path));
  ASSERT_NE(output.display().file, nullptr);
  std::FILE* const file = output.display().file->stream();
  StatementStreams streams = begin(output);
  EXPECT_EQ(streams.rows, file);
  EXPECT_EQ(streams.lines, file);
  EXPECT_EQ(streams.errors, stdout);
  EXPECT_EQ(streams.document, &output.display().file->document());
  EXPECT_FALSE(output.end_statement());
  // In a data-only format the other lines stay on standard error.
  output.set_format(format::Format::kCsv, false);
  streams = begin(output);
  EXPECT_EQ(streams.rows, file);
  EXPECT_EQ(streams.lines, stderr);
  EXPECT_EQ(streams.errors, stderr);
  EXPECT_FALSE(output.end_statement());
  output.send_results_to(nullptr);
  EXPECT_EQ(output.display().file, nullptr);
  EXPECT_TRUE(output.end().is_finished());
  EXPECT_EQ(captured.out(), "results go to " + path + "\n");
  EXPECT_EQ(captured.err(), "results go to standard output\n");
}

// The statement stopped at the write that failed: the file takes no more, and the console's end
// reports that failure.
TEST(ConsoleOutputTest, AFileAWriteFailedIsDroppedAndFailsTheEnd) {
  const CapturedStreams captured;
  DrawingEditor editor;
  ConsoleOutput output(format::Settings{}, editor);  // the table format
  output.send_results_to(opened("/dev/full"));
  const StatementStreams streams = begin(output);
  std::fputs("row\n", streams.rows);
  std::fflush(streams.rows);
  EXPECT_FALSE(output.end_statement());
  EXPECT_EQ(output.display().file, nullptr);
  EXPECT_EQ(begin(output).rows, stdout);
  EXPECT_FALSE(output.end_statement());
  const RunOutcome ended = output.end();
  ASSERT_EQ(ended.kind(), RunOutcome::Kind::kOutputFailed);
  EXPECT_EQ(ended.output_failure(), "No space left on device");
  EXPECT_EQ(captured.out(), "results go to /dev/full\nresults go to standard output\n");
  EXPECT_EQ(captured.err(), "write error: No space left on device\n");
}

}  // namespace
}  // namespace zembrova::console
