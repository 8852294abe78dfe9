#pragma once
// PagedOutput: one statement's output on a terminal, shown through a pager once it is taller
// than the terminal.
//
//   auto paged = PagedOutput::begin("less", [&stub] { stub.stop_calls(); });
//   ... print the statement's output to (*paged)->stand_in(stdout) and stand_in(stderr) ...
//   const bool stopped = (*paged)->end();
//
// Threads: the caller's threads only write to the stand-in streams between begin() and end();
// the relay thread alone reads what they carry, starts, feeds and watches the pager, and calls
// on_stop. end() joins the relay before it reads what the relay owned.

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <tl/expected.hpp>
#include <vector>

#include "console/pager.h"
#include "text/thread_annotations.h"

namespace zembrova::console {

class PagedOutput {
 public:
  // Makes streams that stand in for standard output and standard error (see stand_in), and
  // a relay thread that reads what they carry, in the order it was written, until end(); SIGPIPE
  // is ignored meanwhile. The relay holds the output until it would take more rows than the
  // terminal (standard output's, measured now) has; then it starts the pager (console/pager.h)
  // with `command`: the standard error held so far goes to the terminal, the standard output
  // held so far and the rest go to the pager, and standard error is held from then on until the
  // pager has ended, so that its lines are not written over the pager's screen. A pager that
  // cannot start is reported on standard error and the output goes to the terminal. When the
  // pager stops reading (it is quit, or ended by Ctrl+C), or its shell ends, before the output
  // has ended, the relay calls `on_stop` on its own thread, writing to the streams fails, and
  // what standard error brings after is dropped (notices aside). Fails, changing nothing, with a
  // message when the streams or the thread cannot be made.
  //
  // With `interrupt_ends_pager` (the interactive extras), the console's action of SIGINT stays
  // while the pager runs, a Ctrl+C the pager gets reaches the interrupt channel as well
  // (Pager::start), and end_pager() may end the pager.
  static tl::expected<std::unique_ptr<PagedOutput>, std::string> begin(
      std::string command, std::function<void()> on_stop, bool interrupt_ends_pager = false);

  // Ends a pager that runs (SIGTERM), as when it is quit; nothing when none has started or it has
  // ended. May be called from any thread until the PagedOutput is destroyed.
  void end_pager() const;

  // The stream that stands in for `stream` (stdout or stderr) until end(); not buffered.
  std::FILE* stand_in(std::FILE* stream) const { return stream == stderr ? err_ : out_; }
  // The stream that stands in for standard error for the statement's notices ("statement
  // cancelled"), which say how its output ended: they are shown after the pager even when the
  // pager stopped the output.
  std::FILE* notices() const { return notices_; }

  // Ends the output: closes the stand-in streams, lets the relay give the pager, or the terminal
  // when the output was never paged, what is left (byte for byte what it was given), waits for
  // the pager to end (see Pager::wait()), then writes the standard error held meanwhile. Returns
  // whether the pager stopped the output before its end. Only the first call does this.
  bool end() EXCLUDES(send_mutex_);
  // Ends the output if end() was not called.
  ~PagedOutput();
  PagedOutput(const PagedOutput&) = delete;
  PagedOutput& operator=(const PagedOutput&) = delete;

 private:
  // The streams the frames in the pipe come from.
  enum class Stream : char { kOut, kErr, kNotice };
  // Bytes that arrived on standard output or standard error.
  struct Chunk {
    bool error;
    std::string bytes;
  };
  enum class Mode { kHolding, kPaging, kDirect, kStopped };

  PagedOutput() = default;
  // Writes what a stand-in stream is given into the pipe, framed with the stream it came from;
  // false when the pager has stopped the output (but for notices). Called by the caller's
  // threads.
  bool send(Stream stream, std::string_view bytes) EXCLUDES(send_mutex_);
  // The relay thread's work: reads the pipe until it ends.
  void relay();
  // Hands out the whole frames that have arrived.
  void take_frames();
  // Takes bytes that arrived on one stream, as the mode says.
  void take(Stream stream, std::string_view bytes);
  // Adds the rows that bytes take on the terminal to rows_.
  void count_rows(std::string_view bytes);
  // Starts the pager and hands out the held chunks.
  void start_pager();
  // Writes what is pending to the pager as far as the pipe takes it.
  void feed_pager();
  // Gives the pager what is left and lets it read to the end.
  void finish_paging();
  // Ends the output early because the pager stopped reading.
  void stop();
  // The write function of a stand-in stream; the cookie is the PagedOutput.
  template <Stream kStream>
  static ssize_t write_stream(void* cookie, const char* data, std::size_t size);

  // Constant while the relay runs.
  std::string command_;
  std::function<void()> on_stop_;
  const Pager::Terminal terminal_{STDOUT_FILENO, STDERR_FILENO};
  bool interrupt_ends_pager_ = false;
  int rows_available_ = 0;  // 0: the height is not known, and any output is paged
  int columns_ = 0;
  std::FILE* out_ = nullptr;  // the stand-in streams
  std::FILE* err_ = nullptr;
  std::FILE* notices_ = nullptr;
  // Set by the relay when the pager has stopped the output: writes to the stand-in streams fail
  // from then on, so that the statement stops printing, and what standard error brings after is
  // not shown (notices aside).
  std::atomic<bool> stopped_{false};

  // State below is protected by send_mutex_: the pipe's write end, written by send(), so that
  // frames from two threads never mix; closed by end() once the stand-in streams are.
  Mutex send_mutex_;
  int pipe_in_ GUARDED_BY(send_mutex_) = -1;

  // Owned by the relay thread while it runs; read by end() after it is joined.
  int pipe_out_ = -1;    // the read end
  std::string arrived_;  // bytes read from the pipe that do not make a whole frame yet
  Mode mode_ = Mode::kHolding;
  std::vector<Chunk> held_;  // kHolding: everything so far
  int rows_ = 0;             // kHolding: the rows held_ takes on the terminal
  int column_ = 0;           // kHolding: where the last row ends
  std::unique_ptr<Pager> pager_;
  // A descriptor of the pager's process (pidfd), set by the relay once the pager has started and
  // closed when the PagedOutput is destroyed: end_pager signals the pager through it, so that the
  // signal never reaches another process that has come to have the same id.
  std::atomic<int> pager_process_{-1};
  std::string to_pager_;     // kPaging: standard output not yet in the pipe
  std::string held_errors_;  // kPaging, kStopped: standard error, for after the pager

  // The caller's thread's alone.
  struct sigaction saved_sigpipe_ {};
  std::thread relay_;
  bool ended_ = false;
};

}  // namespace zembrova::console
