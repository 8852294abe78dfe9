#include "console/interactive.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <optional>

#include "client/execute.h"
#include "client/proc_manager.h"
#include "console/cancellation.h"
#include "console/commands.h"
#include "console/completion.h"
#include "console/entry_recorder.h"
#include "console/history.h"
#include "console/line_editor.h"
#include "console/output_routes.h"
#include "console/paged_output.h"
#include "console/statement_loop.h"
#include "settings/client_config.h"
#include "text/thread_annotations.h"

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

class SessionConnection : public Connection, public CommandContext {
 public:
  // With `interrupts` (the interactive extras), Ctrl+C cancels the statements of an entry.
  // With a `completer`, it learns the names each result shows.
  // The graphml format adds the graphs of its statements on standard output to `document`.
  // The prompts and messages go to messages(), and the `editor` draws, where the format sends
  // them.
  SessionConnection(Session& session, const output::Settings& output,
                    output::GraphmlDocument& document, LineEditor& editor,
                    InterruptChannel* interrupts, Completer* completer, EntryRecorder& entries,
                    ProcManager& procedures)
      : session_(session),
        terminals_(output.terminals),
        document_(document),
        editor_(editor),
        interrupts_(interrupts),
        completer_(completer),
        entries_(entries),
        procedures_(procedures) {
    display_.format = output.format;
    display_.pager = output.pager;
    route_messages();
  }
  SessionConnection(const SessionConnection&) = delete;
  SessionConnection& operator=(const SessionConnection&) = delete;

  std::string_view user() const override { return session_.user; }
  std::uint32_t graph_id() const override { return session_.graph_id; }

  // With a pager set and standard output on a terminal, an output taller than the terminal goes
  // through its own pager process.
  RunOutcome execute(std::string_view statement, bool no_echo) override {
    std::unique_ptr<PagedOutput> paged;
    if (!display_.pager.empty() && display_.file == nullptr && terminals_.out) {
      protocol::QueryServiceClient& stub = *session_.stub;
      auto begun = PagedOutput::begin(
          display_.pager, [&stub] { stub.stop_calls(); }, interrupts_ != nullptr);
      if (begun) {
        paged = std::move(*begun);
        const MutexLock lock(stub_mutex_);
        paged_ = paged.get();
      } else {
        std::fprintf(stderr, "%s\n", begun.error().c_str());
      }
    }
    StatementStreams streams = standard_streams(current_output());
    if (display_.file != nullptr) {
      // \o: what would go to standard output goes to the file, byte for byte, but for the error
      // lines, which stay where the user sees them.
      std::FILE* const file = display_.file->stream();
      streams.errors = streams.lines;
      streams.errors_controls = streams.lines_controls;
      if (streams.lines == stdout) {
        streams.lines = file;
        streams.lines_controls = text::Controls::kAsTheyAre;
      }
      streams.rows = file;
      streams.rows_controls = text::Controls::kAsTheyAre;
    }
    if (paged) {
      streams.rows = paged->stand_in(streams.rows);
      streams.lines = paged->stand_in(streams.lines);
      streams.notices = paged->notices();
    } else {
      // Statements shown through a pager each show a document of their own; each file, and
      // standard output, has one.
      streams.document = display_.file != nullptr ? &display_.file->document() : &document_;
    }
    StatementExtras extras;
    if (interrupts_ != nullptr) {
      extras.cancelled = watch_ != nullptr ? &watch_->cancelled() : nullptr;
      extras.report_failed_state = true;
      if (display_.auto_vertical) extras.vertical_beyond = terminal_columns();
    }
    if (completer_ != nullptr) {
      extras.seen = [this](const output::Batch& batch, const value::LabelMap& labels) {
        completer_->learn(batch, labels);
      };
    }
    RunOutcome executed = execute_query({.session = session_,
                                         .statement = statement,
                                         .no_echo = no_echo,
                                         .format = display_.format,
                                         .streams = streams,
                                         .extras = extras});
    // Ctrl+C may still end the pager while it shows the end of the output.
    const bool paging_stopped = paged && paged->end();
    if (paged) {
      const MutexLock lock(stub_mutex_);
      paged_ = nullptr;
    }
    // The statement stopped at the write that failed; the file takes no more.
    if (display_.file != nullptr && display_.file->failure()) send_results_to(nullptr);
    // A pager quit before the end only ends what the statement shows: its call in flight was
    // cancelled, or its output could no longer be written.
    if (paging_stopped) {
      session_.stub->resume_calls();
      if (extras.cancelled != nullptr && *extras.cancelled) return executed;
      return RunOutcome::finished();
    }
    return executed;
  }

  Status reconnect() override {
    std::optional<InterruptChannel::AsBefore> as_before;
    if (interrupts_ != nullptr) as_before.emplace(*interrupts_);
    // The endpoint in use first, then the others in their order.
    Result<Session> fresh = login_again(session_, login_streams(current_output()));
    if (!fresh) return tl::unexpected(fresh.error());
    const MutexLock lock(stub_mutex_);
    session_.stub = std::move(fresh->stub);
    session_.session_id = std::move(fresh->session_id);
    session_.graph_id = fresh->graph_id;
    session_.batch_size = fresh->batch_size;
    session_.endpoint_index = fresh->endpoint_index;
    return {};
  }

  void logout() override {
    std::optional<InterruptChannel::AsBefore> as_before;
    if (interrupts_ != nullptr) as_before.emplace(*interrupts_);
    (void)zembrova::logout(*session_.stub, session_.session_id);
  }

  void cancellable(const std::function<void()>& work) override {
    if (interrupts_ == nullptr) {
      work();
      return;
    }
    StatementWatch watch(*interrupts_, [this] {
      // On the watcher's thread, while a reconnection may replace the stub.
      const MutexLock lock(stub_mutex_);
      session_.stub->stop_calls();
      if (paged_ != nullptr) paged_->end_pager();
    });
    watch_ = &watch;
    work();
    watch.stop();
    watch_ = nullptr;
    session_.stub->resume_calls();
  }

  Display& display() override { return display_; }

  void set_format(output::Format format, bool auto_vertical) override {
    display_.format = format;
    display_.auto_vertical = auto_vertical;
    route_messages();
  }

  void send_results_to(std::unique_ptr<OutputFile> file) override {
    // The same file opened again has been emptied: the end of the document it held would land
    // in the new one.
    if (file != nullptr && display_.file != nullptr && file->is_same_file(*display_.file)) {
      display_.file->document() = output::GraphmlDocument();
    }
    if (const std::optional<std::string> failure = close_output_file()) {
      std::cerr << write_error_line(*failure) << std::endl;
    }
    display_.file = std::move(file);
    if (display_.file != nullptr) {
      messages_ << "results go to " << display_.file->path() << std::endl;
    } else {
      messages_ << "results go to standard output" << std::endl;
    }
  }

  bool interruptible(const std::function<void()>& work,
                     const std::function<void()>& interrupt) override {
    if (interrupts_ == nullptr) {
      work();
      return false;
    }
    StatementWatch watch(*interrupts_, interrupt);
    work();
    watch.stop();
    return watch.cancelled();
  }

  // Where the loop and the commands write prompts and messages.
  std::ostream& messages() { return messages_; }

  // Closes the \o file, if any; an output failure with the first write failure of a \o file in
  // the session (reported once the console ends, as a failed write to standard output is).
  RunOutcome end_output() {
    (void)close_output_file();
    if (output_failure_) return RunOutcome::output_failed(*output_failure_);
    return RunOutcome::finished();
  }

  std::string connection_info() const override {
    const ClientConfig& config = session_.config;
    std::string info = "user: " + session_.user + "\n";
    info += "endpoint: " + config.endpoint_at(session_.endpoint_index) + "\n";
    info += std::string("TLS: ") + (config.tls.enabled ? "on" : "off") + "\n";
    info += "graph: " + std::to_string(session_.graph_id);
    if (config.graph_name) info += " (" + *config.graph_name + ")";
    // The session id is the server's text, shown as on the stream the messages go to.
    info += "\nsession: ";
    text::append_shown(info, session_.session_id,
                       terminals_.controls(standard_streams(current_output()).lines));
    info += "\n";
    return info;
  }

  bool run_file_statement(std::string_view statement) override {
    bool finished = false;
    cancellable([&] { finished = execute(statement, false).is_finished(); });
    return finished;
  }

  void run_entry(const std::string& entry) override {
    Status outcome = entries_.record(entry);
    if (outcome) {
      cancellable([&] { outcome = console::run_entry(entry, *this, procedures_, messages_); });
    }
    if (!outcome) std::cerr << "Error: " << outcome.error().debug() << std::endl;
  }

  std::optional<std::string> last_entry() const override {
    const std::deque<std::string>& history = entries_.history().entries();
    for (auto entry = history.rbegin(); entry != history.rend(); ++entry) {
      if (!entry->starts_with('\\')) return *entry;
    }
    return std::nullopt;
  }

  void drop_interrupts() override {
    if (interrupts_ != nullptr) interrupts_->take();
  }

 private:
  // The output settings of the next statement, as the commands have left them.
  output::Settings current_output() const {
    return {.format = display_.format, .pager = display_.pager, .terminals = terminals_};
  }

  // Sends the prompts and messages where the statements' other lines go in the current format,
  // as a format chosen at start-up does.
  void route_messages() {
    std::FILE* const lines = standard_streams(current_output()).lines;
    // As that stream itself: standard error's is tied to standard output, so that the rows
    // waiting there are shown before a prompt.
    const std::ostream& chosen = lines == stderr ? std::cerr : std::cout;
    messages_.rdbuf(chosen.rdbuf());
    messages_.tie(chosen.tie());
    messages_.flags(chosen.flags());
    editor_.draw_on(lines);
  }

  // Closes the \o file, if any; why it could not all be written, if it could not. The first
  // such failure of the session is kept for its end.
  std::optional<std::string> close_output_file() {
    if (display_.file == nullptr) return std::nullopt;
    const std::error_code failed = display_.file->close();
    display_.file.reset();
    if (!failed) return std::nullopt;
    if (!output_failure_) output_failure_ = failed.message();
    return failed.message();
  }

  Session& session_;
  const output::Terminals terminals_;
  output::GraphmlDocument& document_;
  LineEditor& editor_;
  InterruptChannel* const interrupts_;
  Completer* const completer_;
  EntryRecorder& entries_;
  ProcManager& procedures_;
  // Standard output or standard error, as route_messages() chooses.
  std::ostream messages_{nullptr};
  Display display_;
  // Why a \o file of the session could not all be written, the first time it happened.
  std::optional<std::string> output_failure_;
  // The watch of the entry that runs, if any.
  StatementWatch* watch_ = nullptr;
  // Between the watcher's thread, which stops the stub's calls and ends the pager, and the
  // calling thread, which replaces the stub on a reconnection and sets paged_.
  // session_.stub cannot carry the annotation: it is a member of the session the caller owns.
  Mutex stub_mutex_;
  // The output of the statement that runs, while it is paged.
  PagedOutput* paged_ GUARDED_BY(stub_mutex_) = nullptr;
};

}  // namespace

RunOutcome run_interactive(Session& session, const output::Settings& output, bool extras) {
  // Prompts and messages go where the statements' other lines go.
  std::FILE* const lines = standard_streams(output).lines;
  std::optional<InterruptChannel> interrupts;
  std::optional<Completer> completer;
  if (extras) {
    interrupts.emplace();
    completer.emplace(PROC_MANAGER());
  }
  std::unique_ptr<LineEditor> editor = make_line_editor(lines, interrupts ? interrupts->fd() : -1,
                                                        completer ? &*completer : nullptr);
  Result<std::string> path = history_file_path();
  if (!path) return RunOutcome::failed(std::move(path.error()));
  History history(std::move(*path));
  // A history that cannot be loaded is no reason to refuse work; the user is told why it is empty.
  if (Status loaded = history.load(); !loaded) {
    std::cerr << "Attention: " << loaded.error().carried() << std::endl;
  }
  for (const std::string& entry : history.entries()) editor->add_history(entry);
  // With the extras a history file that cannot be saved is only warned of.
  EntryRecorder entries(history, *editor, extras);

  // The graphml format writes the statements' graphs on standard output into one document, ended
  // with the loop.
  output::GraphmlDocument document;
  SessionConnection connection(session, output, document, *editor,
                               interrupts ? &*interrupts : nullptr,
                               completer ? &*completer : nullptr, entries, PROC_MANAGER());
  std::ostream& out = connection.messages();
  LoopExtras loop_extras;
  if (extras) {
    loop_extras.on = true;
    loop_extras.take_interrupt = [&interrupts] { return interrupts->take(); };
    loop_extras.run_command = [&connection, &out](std::string_view line) {
      return run_command(line, connection, out);
    };
  }
  Status ended = run_statement_loop(*editor, entries, connection, PROC_MANAGER(), out, loop_extras);
  RunOutcome files_written = connection.end_output();
  if (std::error_code failed = document.finish(stdout); failed && ended) {
    return RunOutcome::output_failed(failed.message());
  }
  return ended ? files_written : RunOutcome::failed(std::move(ended.error()));
}

}  // namespace zembrova::console
