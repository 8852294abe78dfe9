#pragma once
// ConsoleSession: the interactive console's session on the server, as the statement loop uses it
// (Connection): it runs each statement into the output's routes (console/console_output.h), logs
// in again in place of a lost session, and lets Ctrl+C cancel the statements of an entry.
//
// Threads: the session is replaced (reconnect) and used by the calling thread; the Ctrl+C
// watcher's thread and the pager's relay thread only stop its calls (stop_calls).

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "client/session.h"
#include "client/statement_progress.h"
#include "console/cancellation.h"
#include "console/completion.h"
#include "console/console_output.h"
#include "console/last_graph.h"
#include "console/last_result.h"
#include "console/statement_loop.h"
#include "error/error_code.h"
#include "output/graph.h"
#include "output/property_names.h"
#include "protocol/query_client.h"
#include "text/thread_annotations.h"

namespace zembrova::console {

// The interactive extras' parts, present with the extras on; run_interactive owns them for the
// whole loop, before the line editor that uses them too.
struct ConsoleExtras {
  // Ctrl+C cancels the statements of an entry, and Ctrl+C is as before during a login.
  std::optional<InterruptChannel> interrupts;
  // Learns the names each result shows.
  std::optional<Completer> completer;
};

class ConsoleSession final : public Connection {
 public:
  // Runs its statements in `session`, into `output`, with `extras`; both are run_interactive's
  // and outlive this.
  ConsoleSession(Session session, ConsoleOutput& output, ConsoleExtras& extras);
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  std::string_view user() const override EXCLUDES(mutex_);
  std::uint32_t graph_id() const override EXCLUDES(mutex_);
  // With a pager set and standard output on a terminal, an output taller than the terminal goes
  // through its own pager process (ConsoleOutput::begin_statement).
  RunOutcome execute(std::string_view statement, bool no_echo) override EXCLUDES(mutex_);
  // One run of `statement` for \repeat and \watch, counted in progress(): its output shown as
  // execute() shows it, or else discarded but for its error lines (ConsoleOutput::
  // discarding_statement) and without its timing line.
  RunOutcome execute_measured(std::string_view statement, bool shown) EXCLUDES(mutex_);
  // Within cancellable(): waits `time` unless Ctrl+C comes first (or came during the statement
  // before); whether the whole time passed. Outside it, simply waits.
  bool pause(std::chrono::milliseconds time) EXCLUDES(pause_mutex_);
  // What the last statement's run counted; meaningful after execute_measured, and after
  // execute() with timing on.
  const StatementProgress& progress() const { return progress_; }
  Status reconnect() override EXCLUDES(mutex_);
  void logout() override EXCLUDES(mutex_);
  // With the extras, `work` runs under a watch of Ctrl+C that stops the session's calls and ends
  // the pager of the statement that runs.
  void cancellable(const std::function<void()>& work) override EXCLUDES(mutex_);

  // The statement parameters of the session's configuration (CommandContext::params), which a
  // new login keeps. Only the calling thread uses them, between statements.
  ParamMap& params() EXCLUDES(mutex_);

  // The result of the statement that ran last (CommandContext::last_result).
  const LastResult& last_result() const { return last_result_; }
  // With the extras, the graph of the statement that ran last, if it finished
  // (CommandContext::last_graph); nullptr otherwise.
  const output::Graph* last_graph() const { return last_graph_.graph(); }
  // The graph_view setting (CommandContext::graph_view).
  GraphView graph_view() const EXCLUDES(mutex_);
  // \timing: whether each statement is followed by its timing line on standard error
  // (console/figures_text.h); the timing setting's value at first.
  bool timing() const { return timing_; }
  void set_timing(bool on) { timing_ = on; }

  // The lines \conninfo prints (CommandContext::connection_info).
  std::string connection_info() const EXCLUDES(mutex_);

 private:
  // What a statement runs in. The calling thread alone replaces the session, so the stub stays
  // until its own next reconnect().
  struct Current {
    protocol::QueryServiceClient& stub;
    std::string session_id;
    std::uint32_t graph_id;
    std::int64_t batch_size;
    // The session's configuration's: only the calling thread changes them (\set), between
    // statements.
    const ParamMap* params;
  };
  Current current() const EXCLUDES(mutex_);
  // execute() and execute_measured(): `counted` hands the run progress_.
  enum class Shown { kShown, kDiscarded };
  RunOutcome run(std::string_view statement, bool no_echo, Shown shown, bool counted)
      EXCLUDES(mutex_);
  // Stops the calls of the session's stub (QueryServiceClient::stop_calls). For any thread.
  void stop_calls() EXCLUDES(mutex_);
  void resume_calls() EXCLUDES(mutex_);

  // run_interactive's.
  ConsoleOutput& output_;
  ConsoleExtras& extras_;
  // The calling thread's: the watch of the entry that runs, while it runs. Entries do not nest
  // (commands run outside them), so there is at most one.
  std::optional<StatementWatch> watch_;
  // The calling thread's: what the statement that ran last gave, and with the extras its graph
  // and the property names the session's schema values gave (also for the graph formats).
  LastResult last_result_;
  output::PropertyNames names_;
  LastGraph last_graph_{names_};
  bool timing_;
  // Whether statements show their progress line on standard error (console/progress_line.h).
  const bool progress_line_;
  // The calling thread's statement's progress, counted while it runs.
  StatementProgress progress_;

  // Wakes a pause() when the watcher's thread cancels.
  Mutex pause_mutex_;
  std::condition_variable_any pause_wake_;

  // The session, replaced as a whole by a reconnection on the calling thread while the watcher's
  // thread (Ctrl+C) or the pager's relay thread may stop its stub's calls.
  mutable Mutex mutex_;
  Session session_ GUARDED_BY(mutex_);
};

}  // namespace zembrova::console
