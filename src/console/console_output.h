#pragma once
// ConsoleOutput: where the interactive console's output goes, as its commands leave it: each
// statement's output (standard output, a \o file, or a pager of its own), the GraphML documents
// its graphs go into, and the prompts and messages.
//
//   ConsoleOutput output(settings, editor);
//   StatementStreams streams = output.begin_statement(stop_calls, interrupts_on);
//   ... run the statement into `streams` ...
//   const bool stopped = output.end_statement();  // whether its pager stopped it early
//   RunOutcome written = output.end();
//
// Threads: all of it is the calling thread's but the paged output of the statement that runs,
// which the Ctrl+C watcher ends from its thread (end_pager) while the caller begins and ends it.

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>

#include "client/execute.h"
#include "console/commands.h"
#include "console/line_editor.h"
#include "console/output_file.h"
#include "console/paged_output.h"
#include "error/error_code.h"
#include "format/format.h"
#include "output/graphml_document.h"
#include "text/control_chars.h"
#include "text/thread_annotations.h"

namespace zembrova::console {

class ConsoleOutput {
 public:
  // Output as `settings` chose it at start-up; `editor` draws its prompts where the messages go
  // (it is run_interactive's and outlives this).
  ConsoleOutput(const format::Settings& settings, LineEditor& editor);
  ConsoleOutput(const ConsoleOutput&) = delete;
  ConsoleOutput& operator=(const ConsoleOutput&) = delete;

  // Where the loop and the commands write prompts and messages: where the statements' other
  // lines go in the current format.
  std::ostream& messages() { return messages_; }
  // How the statements show their results, as the commands set it (CommandContext::display).
  Display& display() { return display_; }
  // The output settings of the next statement, as the commands have left them.
  format::Settings settings() const;
  // How a server text is shown where the messages go.
  text::Controls message_controls() const;

  // CommandContext::set_format and CommandContext::send_results_to.
  void set_format(format::Format format, bool auto_vertical);
  void send_results_to(std::unique_ptr<OutputFile> file);

  // Where the next statement's output goes: what would go to standard output into the \o file
  // (but for the error lines), or else standard output and standard error, each file and
  // standard output with a GraphML document of its own. With a pager set, no \o file and a
  // terminal on standard output, the output goes through a pager process of its own
  // (PagedOutput::begin with `on_stop` and `interrupt_ends_pager`; one that cannot start is
  // reported on standard error and skipped). end_statement() ends it.
  StatementStreams begin_statement(std::function<void()> on_stop, bool interrupt_ends_pager)
      EXCLUDES(paged_mutex_);
  // Whether the next statement's output may go through a pager (begin_statement), which then has
  // the terminal.
  bool may_page() const {
    return !display_.pager.empty() && display_.file == nullptr && terminals_.out;
  }
  // Whether standard error is a terminal.
  bool errors_on_terminal() const { return terminals_.err; }
  // Where the output of a statement goes that runs only to be measured (\repeat after its first
  // run): nowhere but for its error lines and notices, which go to standard error. When the
  // discarding stream cannot be opened, the output goes where begin_statement would send it
  // without a pager.
  StatementStreams discarding_statement();
  // Ends the output of the statement begun last: its pager shows the end of the output and is
  // waited for (PagedOutput::end). Returns whether the pager stopped the output before its end.
  // A \o file that a write failed takes no more: the statement stopped at that write, and the
  // results go to standard output again.
  bool end_statement() EXCLUDES(paged_mutex_);
  // Ends the pager of the statement that runs, if one shows (as when it is quit). For the Ctrl+C
  // watcher's thread.
  void end_pager() EXCLUDES(paged_mutex_);

  // Closes the \o file, if any, then ends standard output's GraphML document. An output failure
  // with the reason standard output's document could not be ended, else with the first write
  // failure of a \o file in the session; finished otherwise.
  RunOutcome end();

 private:
  // Sends the prompts and messages where the statements' other lines go in the current format,
  // as a format chosen at start-up does.
  void route_messages();
  // Closes the \o file, if any; why it could not all be written, if it could not. The first such
  // failure of the session is kept for end().
  std::optional<std::string> close_output_file();

  // Set at start-up.
  const format::Terminals terminals_;
  LineEditor& editor_;
  // The calling thread's. The \o file (with its document) is display_.file.
  Display display_;
  output::GraphmlDocument document_;  // standard output's, ended by end()
  std::ostream messages_{nullptr};    // on standard output or standard error: route_messages()
  std::optional<std::string> output_failure_;  // the first \o file's write failure
  // Opened by the first discarding_statement().
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> discarded_{nullptr, &std::fclose};

  // Between the calling thread, which begins and ends the statement's paged output, and the
  // watcher's, which ends its pager.
  Mutex paged_mutex_;
  std::unique_ptr<PagedOutput> paged_ GUARDED_BY(paged_mutex_);
};

}  // namespace zembrova::console
