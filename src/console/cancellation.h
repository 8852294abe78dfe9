#pragma once
// Ctrl+C with the interactive extras on. The key's signal (SIGINT) only writes a byte into a pipe
// (nothing else is safe in a signal handler, which may run on any thread); whoever waits at the
// time takes it: the line editor, which drops what was typed, or the watcher of the running
// statement, which cancels it. A Ctrl+C that comes between the two stays in the pipe for the next
// one to take, so none is lost and none reaches past the one that takes it.
//
//   InterruptChannel channel;                   // SIGINT handled from here on
//   StatementWatch watch(channel, [&] { stub.stop_calls(); });
//   ... run the statement, handing it &watch.cancelled() ...
//   watch.stop();                               // the Ctrl+C that came by now are counted
//   stub.resume_calls();

#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace zembrova::console {

class InterruptChannel {
 public:
  // Installs the SIGINT handler that writes to the pipe. A SIGINT ignored when the console
  // started stays ignored: then no Ctrl+C ever arrives. At most one channel exists at a time.
  InterruptChannel();
  // Restores the action SIGINT had before.
  ~InterruptChannel();
  InterruptChannel(const InterruptChannel&) = delete;
  InterruptChannel& operator=(const InterruptChannel&) = delete;

  // The pipe's read end, for poll; -1 when the pipe could not be made (then Ctrl+C acts as it
  // did before the channel).
  int fd() const { return read_end_; }
  // Takes every Ctrl+C that is waiting; whether there was one.
  bool take();

  // While one exists, Ctrl+C acts as it did before the channel (for the login and the logout,
  // which Ctrl+C ends as without the extras).
  class AsBefore {
   public:
    explicit AsBefore(InterruptChannel& channel);
    ~AsBefore();
    AsBefore(const AsBefore&) = delete;
    AsBefore& operator=(const AsBefore&) = delete;

   private:
    InterruptChannel& channel_;
  };

 private:
  void install();

  int read_end_ = -1;
  bool installed_ = false;
  struct sigaction previous_ {};
};

// The write end of the channel's pipe: a byte written there counts as a Ctrl+C, for a process
// that gets the key's signal in the console's place (one in the pager's process group). -1
// without a channel.
int interrupt_notify_fd();

// Ends the process by the signal with its default action, so that the parent sees the usual
// status (SIGINT: 130, as an unhandled Ctrl+C; SIGTERM: 143). Safe in a signal handler.
[[noreturn]] void end_by_signal(int signal_number);
[[noreturn]] inline void end_by_interrupt() { end_by_signal(SIGINT); }

class StatementWatch {
 public:
  // After a first Ctrl+C, a statement that has not ended by then is told how to end the console.
  static constexpr std::chrono::seconds kHintDelay{2};

  // Watches `channel` on a thread of its own while one statement (or the statements of one typed
  // entry) runs. The first Ctrl+C, or one that was waiting when the watch began, sets
  // cancelled() and calls `cancel` on the watcher's thread. When the watch has not been stopped
  // kHintDelay after that, standard error is told that a further Ctrl+C ends the console; a
  // further Ctrl+C before stop() does so at once (end_by_interrupt). Without a pipe (fd() < 0)
  // nothing is watched.
  StatementWatch(InterruptChannel& channel, std::function<void()> cancel);
  // Stops the watch.
  ~StatementWatch();
  StatementWatch(const StatementWatch&) = delete;
  StatementWatch& operator=(const StatementWatch&) = delete;

  // Ends the watch and waits for its thread: a Ctrl+C that has arrived by the time this is
  // called counts for this watch (cancelled() is set, `cancel` has been called); a later one is
  // left in the channel. Only the first call waits.
  void stop();
  // Set (by the watcher's thread) before `cancel` is called.
  const std::atomic<bool>& cancelled() const { return cancelled_; }
  // A descriptor that becomes readable when cancelled() is set (for poll: it is never read), or
  // -1 when nothing is watched; open until the watch is destroyed.
  int cancelled_fd() const { return cancelled_read_; }

 private:
  void watch();

  // Constant after construction.
  InterruptChannel& channel_;
  std::function<void()> cancel_;  // called on the watcher's thread only
  int stop_read_ = -1;
  int stop_write_ = -1;
  int cancelled_read_ = -1;
  int cancelled_write_ = -1;

  std::atomic<bool> cancelled_{false};  // written by the watcher's thread, read by any
  std::thread watcher_;                 // the caller's thread's alone
};

}  // namespace zembrova::console
