#include "console/console_session.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include "client/execute.h"
#include "console/output_routes.h"
#include "settings/client_config.h"
#include "text/control_chars.h"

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
    : output_(output), extras_(extras), session_(std::move(session)) {}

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
          .batch_size = session_.batch_size};
}

void ConsoleSession::stop_calls() {
  const MutexLock lock(mutex_);
  session_.stub->stop_calls();
}

void ConsoleSession::resume_calls() {
  const MutexLock lock(mutex_);
  session_.stub->resume_calls();
}

Status ConsoleSession::execute(std::string_view statement, bool no_echo) {
  const bool interrupts = extras_.interrupts.has_value();
  const StatementStreams streams = output_.begin_statement([this] { stop_calls(); }, interrupts);
  const Display& display = output_.display();
  StatementExtras extras;
  if (interrupts) {
    extras.cancelled = watch_ ? &watch_->cancelled() : nullptr;
    extras.report_failed_state = true;
    if (display.auto_vertical) extras.vertical_beyond = terminal_columns();
  }
  if (extras_.completer) {
    extras.seen = [this](const output::Batch& batch, const value::LabelMap& labels) {
      extras_.completer->learn(batch, labels);
    };
  }
  const Current session = current();
  Status executed = execute_query(session.stub, session.graph_id, session.session_id, statement,
                                  session.batch_size, no_echo, display.format, streams, extras);
  // A pager quit before the end only ends what the statement shows: its call in flight was
  // cancelled, or its output could no longer be written.
  if (output_.end_statement()) {
    resume_calls();
    if (extras.cancelled != nullptr && *extras.cancelled) return executed;
    return {};
  }
  return executed;
}

Status ConsoleSession::reconnect() {
  std::optional<InterruptChannel::AsBefore> as_before;
  if (extras_.interrupts) as_before.emplace(*extras_.interrupts);
  std::size_t endpoint_index = 0;
  {
    const MutexLock lock(mutex_);
    endpoint_index = session_.endpoint_index;
  }
  // The endpoint in use first, then the others in their order.
  Result<Session> fresh = login(login_streams(output_.settings()), endpoint_index);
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

Status ConsoleSession::cancellable(const std::function<Status()>& work) {
  if (!extras_.interrupts) return work();
  watch_.emplace(*extras_.interrupts, [this] {
    // On the watcher's thread, while a reconnection may replace the stub.
    stop_calls();
    output_.end_pager();
  });
  Status outcome = work();
  watch_->stop();
  watch_.reset();
  resume_calls();
  return outcome;
}

std::string ConsoleSession::connection_info() const {
  std::string user;
  std::string session_id;
  std::uint32_t graph_id = 0;
  std::size_t index = 0;
  {
    const MutexLock lock(mutex_);
    user = session_.user;
    session_id = session_.session_id;
    graph_id = session_.graph_id;
    index = session_.endpoint_index;
  }
  Result<ClientConfig> config = ClientConfig::get();
  std::string info = "user: " + user + "\n";
  if (config) {
    info +=
        "endpoint: " + (index == 0 ? config->endpoint : config->fallback_endpoints.at(index - 1)) +
        "\n";
    info += std::string("TLS: ") + (config->tls.enabled ? "on" : "off") + "\n";
  }
  info += "graph: " + std::to_string(graph_id);
  if (config && config->graph_name) info += " (" + *config->graph_name + ")";
  // The session id is the server's text, shown as on the stream the messages go to.
  info += "\nsession: ";
  text::append_shown(info, session_id, output_.message_controls());
  info += "\n";
  return info;
}

}  // namespace zembrova::console
