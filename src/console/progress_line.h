#pragma once
// ProgressLine: the line on the terminal that shows how far a statement has got while it runs
// (rows, batches, rows per second, bytes, elapsed time; "waiting for the server" before the first
// batch), redrawn in place at most ten times a second once the statement has run half a second,
// and erased before the statement writes anything.
//
//   std::optional<ProgressLine> line;
//   if (showing) line.emplace(STDERR_FILENO);  // a terminal
//   line->attach(extras);                      // before execute_query
//   execute_query(...);
//   line.reset();                              // stops its thread; nothing is left drawn
//
// Why it never mixes with output: it is drawn only while the statement waits for its server
// (between WaitObserver::waiting and done_waiting, when everything printed has been flushed and
// nothing is written), and done_waiting erases it, under the lock that the drawing holds, before
// the statement goes on to print. Two threads draw it: the ticker, ten times a second during a
// long wait, and the statement's own thread as it starts a wait, when a redraw is due (so that a
// statement busy printing a stream of short waits shows its progress too). A statement that does
// not wait on a terminal pays nothing: no line is made for it.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <string>
#include <thread>

#include "client/execute.h"
#include "client/statement_progress.h"
#include "text/thread_annotations.h"

namespace zembrova::console {

class ProgressLine final : public WaitObserver {
 public:
  // The line appears once the statement has run this long.
  static constexpr std::chrono::milliseconds kDelay{500};
  // And is redrawn at most this often.
  static constexpr std::chrono::milliseconds kInterval{100};

  // Draws on the terminal `fd` (standard error). Its width is asked for at once.
  explicit ProgressLine(int fd);
  // Erases the line if it is drawn, and stops the ticker.
  ~ProgressLine() override;
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Hands `extras` this line as its WaitObserver and, when it counts nothing yet, a progress of
  // its own; the line reads what extras.progress counts and stops drawing once extras.cancelled
  // is set. Starts the ticker; once only.
  void attach(StatementExtras& extras);

  void waiting() override EXCLUDES(mutex_);
  void done_waiting() override EXCLUDES(mutex_);

 private:
  void tick() EXCLUDES(mutex_);
  // Draws the line when it is due.
  void draw_if_due() REQUIRES(mutex_);
  void erase() REQUIRES(mutex_);

  const int fd_;
  std::size_t columns_ = 80;
  StatementProgress own_progress_;
  const StatementProgress* progress_ = nullptr;  // set by attach, before the ticker starts
  const std::atomic<bool>* cancelled_ = nullptr;

  Mutex mutex_;
  std::condition_variable_any wake_;
  bool stopping_ GUARDED_BY(mutex_) = false;
  bool waiting_ GUARDED_BY(mutex_) = false;
  bool drawn_ GUARDED_BY(mutex_) = false;
  std::chrono::steady_clock::time_point last_draw_ GUARDED_BY(mutex_);
  std::size_t frame_ GUARDED_BY(mutex_) = 0;
  std::thread ticker_;
};

}  // namespace zembrova::console
