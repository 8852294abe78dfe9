#pragma once
// PagedOutput: one statement's output on a terminal, shown through a pager once it is taller
// than the terminal.
//
//   auto paged = PagedOutput::begin("less", [&stub] { stub.stop_calls(); });
//   ... print the statement's output to stdout and stderr ...
//   const bool stopped = (*paged)->end();
//
// Threads: the caller's thread only writes to standard output and error between begin() and
// end(); the relay thread alone reads the pipes, starts, feeds and watches the pager, and calls
// on_stop. end() joins the relay before it reads what the relay owned.

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <tl/expected.hpp>
#include <vector>

#include "console/pager.h"

namespace zembrova::console {

class PagedOutput {
 public:
  // Points standard output and standard error at pipes that a relay thread of this object reads
  // until end(), with SIGPIPE ignored meanwhile. The relay holds what both carry, in order,
  // until it would take more rows than the terminal (standard output's, measured now) has; then
  // it starts the pager (console/pager.h) with `command`: the standard error held so far goes to
  // the terminal, the standard output held so far and the rest go to the pager, and standard
  // error is held from then on until the pager has ended, so that its lines are not written over
  // the pager's screen. A pager that cannot start is reported on standard error and the output
  // goes to the terminal. When the pager stops reading (it is quit, or ended by Ctrl+C) before the
  // output has ended, the relay calls `on_stop` on its own thread, stops reading the pipes, so
  // that writing to them fails, and drops what standard error brings after. Fails, changing
  // nothing, with a message when the pipes or the thread cannot be made.
  static tl::expected<std::unique_ptr<PagedOutput>, std::string> begin(
      std::string command, std::function<void()> on_stop);

  // Ends the output: points standard output and error back at the terminal (clearing their error
  // indicators), lets the relay give the pager, or the terminal when the output was never paged,
  // what is left (byte for byte what it was given), waits for the pager to end (see
  // Pager::wait()), then writes the standard error held meanwhile. Returns whether the pager
  // stopped the output before its end. Only the first call does this.
  bool end();
  // Ends the output if end() was not called.
  ~PagedOutput();
  PagedOutput(const PagedOutput&) = delete;
  PagedOutput& operator=(const PagedOutput&) = delete;

 private:
  // Bytes that arrived on standard output or standard error.
  struct Chunk {
    bool error;
    std::string bytes;
  };
  enum class Mode { kHolding, kPaging, kDirect, kStopped };

  PagedOutput() = default;
  // The relay thread's work: reads both pipes until both end or the pager stops reading.
  void relay();
  // Takes bytes that arrived on one stream, as the mode says.
  void take(bool error, std::string_view bytes);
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

  // Constant while the relay runs.
  std::string command_;
  std::function<void()> on_stop_;
  Pager::Terminal terminal_;  // the terminal's standard output and error, saved
  int rows_available_ = 0;    // 0: the height is not known, and any output is paged
  int columns_ = 0;

  // Owned by the relay thread while it runs; read by end() after it is joined.
  int out_pipe_ = -1;  // the read ends; closed by the relay when the pager stops reading
  int err_pipe_ = -1;
  Mode mode_ = Mode::kHolding;
  std::vector<Chunk> held_;  // kHolding: everything so far
  int rows_ = 0;             // kHolding: the rows held_ takes on the terminal
  int column_ = 0;           // kHolding: where the last row ends
  std::unique_ptr<Pager> pager_;
  std::string to_pager_;     // kPaging: standard output not yet in the pipe
  std::string held_errors_;  // kPaging: standard error, for after the pager

  // The main thread's alone.
  struct sigaction saved_sigpipe_ {};
  std::thread relay_;
  bool ended_ = false;
};

}  // namespace zembrova::console
