#include "console/console_session.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <thread>

#include "client/execute.h"
#include "console/figures_text.h"
#include "console/output_routes.h"
#include "console/progress_line.h"
#include "settings/client_config.h"
#include "text/control_chars.h"
#include "text/output.h"

namespace zembrova::console {
namespace {

// The width of the terminal the console runs on, 80 when none is found: for "\x auto", also
// while results go to a file.
std::size_t terminal_columns() {
  for (int fd : {STDOUT_FILENO, STDERR_FILENO, STDIN_FILENO}) {
    if (winsize size{}; ::ioctl(fd, TIOCGWINSZ, &size) == 0 && size.ws_col > 0) {
      return size.ws_col;
    }
  }
  return 80;
}

}  // namespace

ConsoleSession::ConsoleSession(Session session, ConsoleOutput& output, ConsoleExtras& extras)
    : output_(output),
      extras_(extras),
      timing_(extras.interrupts.has_value() && session.config.timing),
      progress_line_(extras.interrupts.has_value() && session.config.progress &&
                     output.errors_on_terminal()),
      session_(std::move(session)) {}

std::string_view ConsoleSession::user() const {
  // A reconnection keeps the user: the view stays good.
  const MutexLock lock(mutex_);
  return session_.user;
}

std::uint32_t ConsoleSession::graph_id() const {
  const MutexLock lock(mutex_);
  return session_.graph_id;
}

ConsoleSession::Current ConsoleSession::current() const {
  const MutexLock lock(mutex_);
  return {.stub = *session_.stub,
          .session_id = session_.session_id,
          .graph_id = session_.graph_id,
          .batch_size = session_.batch_size,
          .params = &session_.config.params};
}

void ConsoleSession::stop_calls() {
  const MutexLock lock(mutex_);
  session_.stub->stop_calls();
}

void ConsoleSession::resume_calls() {
  const MutexLock lock(mutex_);
  session_.stub->resume_calls();
}

RunOutcome ConsoleSession::execute(std::string_view statement, bool no_echo) {
  return run(statement, no_echo, Shown::kShown, timing_);
}

RunOutcome ConsoleSession::execute_measured(std::string_view statement, bool shown) {
  return run(statement, false, shown ? Shown::kShown : Shown::kDiscarded, true);
}

RunOutcome ConsoleSession::run(std::string_view statement, bool no_echo, Shown shown,
                               bool counted) {
  const bool interrupts = extras_.interrupts.has_value();
  const bool discarded = shown == Shown::kDiscarded;
  StatementStreams streams = discarded
                                 ? output_.discarding_statement()
                                 : output_.begin_statement([this] { stop_calls(); }, interrupts);
  const Display& display = output_.display();
  StatementExtras extras;
  if (interrupts) {
    extras.cancelled = watch_ ? &watch_->cancelled() : nullptr;
    extras.cancel_fd = watch_ ? watch_->cancelled_fd() : -1;
    extras.report_failed_state = true;
    if (display.auto_vertical) extras.vertical_beyond = terminal_columns();
  }
  last_result_.begin();
  // Completion, \gset and \graph are extras: without them no batch is looked at twice.
  if (interrupts) {
    last_graph_.begin();
    streams.names = &names_;
    if (extras_.completer) extras_.completer->begin_result(statement);
    extras.seen = [this](const output::Batch& batch, const value::LabelMap& labels) {
      if (extras_.completer) extras_.completer->learn(batch, labels);
      last_result_.see(batch);
      last_graph_.see(batch);
    };
  }
  if (counted) extras.progress = &progress_;
  // Not while a pager has the terminal.
  std::optional<ProgressLine> line;
  if (progress_line_ && (discarded || !output_.may_page())) {
    line.emplace(STDERR_FILENO);
    line->attach(extras);
  }
  const Current session = current();
  RunOutcome executed = execute_query({.target = {.stub = session.stub,
                                                  .graph_id = session.graph_id,
                                                  .session_id = session.session_id,
                                                  .batch_size = session.batch_size,
                                                  .params = session.params},
                                       .statement = statement,
                                       .no_echo = no_echo,
                                       .format = display.format,
                                       .streams = streams,
                                       .extras = extras});
  last_result_.end(executed.is_finished());
  if (interrupts) last_graph_.end(executed.is_finished());
  line.reset();
  if (discarded) return executed;
  // A pager quit before the end only ends what the statement shows: its call in flight was
  // cancelled, or its output could no longer be written.
  if (output_.end_statement()) {
    resume_calls();
    if (extras.cancelled == nullptr || !*extras.cancelled) executed = RunOutcome::finished();
  }
  // After the pager, which had the terminal.
  if (timing_ && !executed.is_cancelled()) {
    (void)text::write_to(stderr, timing_line(progress_));
    (void)text::flush(stderr);
  }
  return executed;
}

Status ConsoleSession::reconnect() {
  std::optional<InterruptChannel::AsBefore> as_before;
  if (extras_.interrupts) as_before.emplace(*extras_.interrupts);
  ClientConfig config;
  std::size_t endpoint_index = 0;
  {
    const MutexLock lock(mutex_);
    config = session_.config;
    endpoint_index = session_.endpoint_index;
  }
  // The endpoint in use first, then the others in their order.
  Result<Session> fresh =
      login_with_config(config, login_streams(output_.settings()), endpoint_index);
  if (!fresh) return tl::unexpected(fresh.error());
  const MutexLock lock(mutex_);
  session_.stub = std::move(fresh->stub);
  session_.session_id = std::move(fresh->session_id);
  session_.graph_id = fresh->graph_id;
  session_.batch_size = fresh->batch_size;
  session_.endpoint_index = fresh->endpoint_index;
  return {};
}

void ConsoleSession::logout() {
  std::optional<InterruptChannel::AsBefore> as_before;
  if (extras_.interrupts) as_before.emplace(*extras_.interrupts);
  const Current session = current();
  (void)zembrova::logout(session.stub, session.session_id);
}

void ConsoleSession::cancellable(const std::function<void()>& work) {
  if (!extras_.interrupts) {
    work();
    return;
  }
  watch_.emplace(*extras_.interrupts, [this] {
    // On the watcher's thread, while a reconnection may replace the stub.
    stop_calls();
    output_.end_pager();
    // Under the lock, so that a pause() that has just found the flag unset is already waiting.
    const MutexLock lock(pause_mutex_);
    pause_wake_.notify_all();
  });
  work();
  watch_->stop();
  watch_.reset();
  resume_calls();
}

GraphView ConsoleSession::graph_view() const {
  const MutexLock lock(mutex_);
  return session_.config.graph_view;
}

ParamMap& ConsoleSession::params() {
  const MutexLock lock(mutex_);
  return session_.config.params;
}

bool ConsoleSession::pause(std::chrono::milliseconds time) {
  if (!watch_) {
    std::this_thread::sleep_for(time);
    return true;
  }
  const std::atomic<bool>& cancelled = watch_->cancelled();
  const MutexLock lock(pause_mutex_);
  // The wait unlocks and locks the mutex itself, which the lock above holds around it.
  return !pause_wake_.wait_for(pause_mutex_, time, [&cancelled] { return cancelled.load(); });
}

std::string ConsoleSession::connection_info() const {
  std::string info;
  std::string session_id;
  std::size_t parameters = 0;
  {
    const MutexLock lock(mutex_);
    const ClientConfig& config = session_.config;
    info = "user: " + session_.user + "\n";
    info += "endpoint: " + config.endpoint_at(session_.endpoint_index) + "\n";
    info += std::string("TLS: ") + (config.tls.enabled ? "on" : "off") + "\n";
    info += "graph: " + std::to_string(session_.graph_id);
    if (config.graph_name) info += " (" + *config.graph_name + ")";
    session_id = session_.session_id;
    parameters = config.params.size();
  }
  // The session id is the server's text, shown as on the stream the messages go to.
  info += "\nsession: ";
  text::append_shown(info, session_id, output_.message_controls());
  // How many, not which: \set lists them.
  info += "\nparameters: " + std::to_string(parameters) + "\n";
  return info;
}

}  // namespace zembrova::console
