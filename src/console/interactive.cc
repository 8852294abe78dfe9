#include "console/interactive.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <optional>

#include "client/execute.h"
#include "client/proc_manager.h"
#include "console/cancellation.h"
#include "console/commands.h"
#include "console/completion.h"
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
  // The graphml format adds the graphs of its statements to `document`.
  SessionConnection(Session& session, const format::Settings& output,
                    output::GraphmlDocument& document, InterruptChannel* interrupts,
                    Completer* completer, const History& history, ProcManager& procedures,
                    std::ostream& out)
      : session_(session),
        terminals_(output.terminals),
        document_(document),
        interrupts_(interrupts),
        completer_(completer),
        history_(history),
        procedures_(procedures),
        out_(out) {
    display_.format = output.format;
    display_.pager = output.pager;
  }
  ~SessionConnection() override {
    if (display_.file != nullptr) std::fclose(display_.file);
  }
  SessionConnection(const SessionConnection&) = delete;
  SessionConnection& operator=(const SessionConnection&) = delete;

  std::string_view user() const override { return session_.user; }
  std::uint32_t graph_id() const override { return session_.graph_id; }

  // With a pager set and standard output on a terminal, an output taller than the terminal goes
  // through its own pager process.
  Status execute(std::string_view statement, bool no_echo) override {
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
      // \o: what would go to standard output goes to the file, byte for byte.
      if (streams.lines == stdout) {
        streams.lines = display_.file;
        streams.lines_controls = text::Controls::kAsTheyAre;
      }
      streams.rows = display_.file;
      streams.rows_controls = text::Controls::kAsTheyAre;
    }
    if (paged) {
      streams.rows = paged->stand_in(streams.rows);
      streams.lines = paged->stand_in(streams.lines);
      streams.notices = paged->stand_in(streams.notices);
    } else {
      // Statements shown through a pager each show a document of their own.
      streams.document = &document_;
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
    Status executed =
        execute_query(*session_.stub, session_.graph_id, session_.session_id, statement,
                      session_.batch_size, no_echo, display_.format, streams, extras);
    // Ctrl+C may still end the pager while it shows the end of the output.
    const bool paging_stopped = paged && paged->end();
    if (paged) {
      const MutexLock lock(stub_mutex_);
      paged_ = nullptr;
    }
    // A pager quit before the end only ends what the statement shows: its call in flight was
    // cancelled, or its output could no longer be written.
    if (paging_stopped) {
      session_.stub->resume_calls();
      if (extras.cancelled != nullptr && *extras.cancelled) return executed;
      return {};
    }
    return executed;
  }

  Status reconnect() override {
    std::optional<InterruptChannel::AsBefore> as_before;
    if (interrupts_ != nullptr) as_before.emplace(*interrupts_);
    // The endpoint in use first, then the others in their order.
    Result<Session> fresh =
        login({standard_streams(current_output()).lines, stderr}, session_.endpoint_index);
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

  Status cancellable(const std::function<Status()>& work) override {
    if (interrupts_ == nullptr) return work();
    StatementWatch watch(*interrupts_, [this] {
      // On the watcher's thread, while a reconnection may replace the stub.
      const MutexLock lock(stub_mutex_);
      session_.stub->stop_calls();
      if (paged_ != nullptr) paged_->end_pager();
    });
    watch_ = &watch;
    Status outcome = work();
    watch.stop();
    watch_ = nullptr;
    session_.stub->resume_calls();
    return outcome;
  }

  Display& display() override { return display_; }

  std::string connection_info() const override {
    Result<ClientConfig> config = ClientConfig::get();
    std::string info = "user: " + session_.user + "\n";
    if (config) {
      const std::size_t index = session_.endpoint_index;
      info += "endpoint: " +
              (index == 0 ? config->endpoint : config->fallback_endpoints.at(index - 1)) + "\n";
      info += std::string("TLS: ") + (config->tls.enabled ? "on" : "off") + "\n";
    }
    info += "graph: " + std::to_string(session_.graph_id);
    if (config && config->graph_name) info += " (" + *config->graph_name + ")";
    info += "\nsession: " + session_.session_id + "\n";
    return info;
  }

  Status run_file_statement(std::string_view statement) override {
    return cancellable([&] { return execute(statement, false); });
  }

  void run_entry(const std::string& entry) override {
    // A Ctrl+C typed in the editor was the editor's.
    if (interrupts_ != nullptr) interrupts_->take();
    Status outcome =
        cancellable([&] { return console::run_entry(entry, *this, procedures_, out_); });
    if (!outcome) std::cerr << "Error: " << outcome.error().debug() << std::endl;
  }

  std::optional<std::string> last_entry() const override {
    for (auto entry = history_.entries().rbegin(); entry != history_.entries().rend(); ++entry) {
      if (!entry->starts_with('\\')) return *entry;
    }
    return std::nullopt;
  }

 private:
  // The output settings of the next statement, as the commands have left them.
  format::Settings current_output() const {
    return {.format = display_.format, .pager = display_.pager, .terminals = terminals_};
  }

  Session& session_;
  const format::Terminals terminals_;
  output::GraphmlDocument& document_;
  InterruptChannel* const interrupts_;
  Completer* const completer_;
  const History& history_;
  ProcManager& procedures_;
  std::ostream& out_;
  Display display_;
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

Status run_interactive(Session& session, const format::Settings& output, bool extras) {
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
  if (!path) return tl::unexpected(path.error());
  History history(std::move(*path));
  // A history that cannot be loaded is no reason to refuse work; the user is told why it is empty.
  if (Status loaded = history.load(); !loaded) {
    std::cerr << "Attention: " << loaded.error().carried() << std::endl;
  }
  for (const std::string& entry : history.entries()) editor->add_history(entry);

  std::ostream& out = lines == stderr ? std::cerr : std::cout;
  // The graphml format writes the statements' graphs into one document, ended with the loop.
  output::GraphmlDocument document;
  SessionConnection connection(session, output, document, interrupts ? &*interrupts : nullptr,
                               completer ? &*completer : nullptr, history, PROC_MANAGER(), out);
  LoopExtras loop_extras;
  if (extras) {
    loop_extras.on = true;
    loop_extras.take_interrupt = [&interrupts] { return interrupts->take(); };
    loop_extras.run_command = [&connection, &out](std::string_view line) {
      return run_command(line, connection, out);
    };
  }
  Status ended = run_statement_loop(*editor, history, connection, PROC_MANAGER(), out, loop_extras);
  if (std::error_code failed = document.finish(stdout); failed && ended) {
    return tl::unexpected(write_failure(failed.message()));
  }
  return ended;
}

}  // namespace zembrova::console
