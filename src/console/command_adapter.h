#pragma once
// CommandAdapter: what the console commands act on (CommandContext), each call handed to the
// part of the interactive console that does it: the output (console/console_output.h), the
// session (console/console_session.h), the history and the interactive extras. It owns none of
// them: run_interactive does, and they outlive it.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "client/proc_manager.h"
#include "console/commands.h"
#include "console/console_output.h"
#include "console/console_session.h"
#include "console/entry_recorder.h"

namespace zembrova::console {

class CommandAdapter final : public CommandContext {
 public:
  CommandAdapter(ConsoleSession& session, ConsoleOutput& output, ConsoleExtras& extras,
                 EntryRecorder& entries, ProcManager& procedures)
      : session_(session),
        output_(output),
        extras_(extras),
        entries_(entries),
        procedures_(procedures) {}

  Display& display() override { return output_.display(); }
  void set_format(format::Format format, bool auto_vertical) override {
    output_.set_format(format, auto_vertical);
  }
  void send_results_to(std::unique_ptr<OutputFile> file) override {
    output_.send_results_to(std::move(file));
  }
  bool interruptible(const std::function<void()>& work,
                     const std::function<void()>& interrupt) override;
  ParamMap& params() override { return session_.params(); }
  const LastResult& last_result() const override { return session_.last_result(); }
  std::string connection_info() const override { return session_.connection_info(); }
  bool timing() const override { return session_.timing(); }
  void set_timing(bool on) override { session_.set_timing(on); }
  bool run_file_statement(std::string_view statement) override;
  void run_entry(const std::string& entry) override;
  std::optional<std::string> last_entry() const override;
  void drop_interrupts() override;
  void cancellable(const std::function<void()>& work) override { session_.cancellable(work); }
  Measured run_measured(std::string_view statement, bool shown) override;
  bool pause(std::chrono::milliseconds time) override { return session_.pause(time); }
  int interrupt_fd() const override { return extras_.interrupts ? extras_.interrupts->fd() : -1; }
  const output::Graph* last_graph() const override { return session_.last_graph(); }
  GraphView graph_view() const override { return session_.graph_view(); }
  picture::TerminalView terminal_view() override;

 private:
  ConsoleSession& session_;
  ConsoleOutput& output_;
  ConsoleExtras& extras_;
  EntryRecorder& entries_;
  ProcManager& procedures_;
  // The terminal as \graph found it the first time.
  std::optional<picture::TerminalView> terminal_;
};

}  // namespace zembrova::console
