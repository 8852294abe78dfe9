#include "console/interactive.h"

#include <cstdio>
#include <iostream>
#include <memory>

#include "client/proc_manager.h"
#include "console/command_adapter.h"
#include "console/commands.h"
#include "console/console_output.h"
#include "console/console_session.h"
#include "console/entry_recorder.h"
#include "console/history.h"
#include "console/line_editor.h"
#include "console/output_routes.h"
#include "console/statement_loop.h"

namespace zembrova::console {

RunOutcome run_interactive(Session session, const format::Settings& output, bool extras_on) {
  // Prompts and messages go where the statements' other lines go.
  std::FILE* const lines = standard_streams(output).lines;
  ConsoleExtras extras;
  if (extras_on) {
    extras.interrupts.emplace();
    extras.completer.emplace(PROC_MANAGER());
  }
  const LineExtras line_extras =
      extras_on ? terminal_line_extras(session.config.highlight, session.config.hints)
                : LineExtras{};
  std::unique_ptr<LineEditor> editor =
      make_line_editor(lines, extras.interrupts ? extras.interrupts->fd() : -1,
                       extras.completer ? &*extras.completer : nullptr, line_extras);
  Result<std::string> path = history_file_path();
  if (!path) return RunOutcome::failed(std::move(path.error()));
  History history(std::move(*path));
  // A history that cannot be loaded is no reason to refuse work; the user is told why it is empty.
  if (Status loaded = history.load(); !loaded) {
    std::cerr << "Attention: " << loaded.error().carried() << std::endl;
  }
  for (const std::string& entry : history.entries()) editor->add_history(entry);
  // With the extras a history file that cannot be saved is only warned of.
  EntryRecorder entries(history, *editor, extras_on);

  ConsoleOutput console_output(output, *editor);
  ConsoleSession console_session(std::move(session), console_output, extras);
  if (extras.completer) extras.completer->use_params(console_session.params());
  CommandAdapter commands(console_session, console_output, extras, entries, PROC_MANAGER());
  std::ostream& out = console_output.messages();
  LoopExtras loop_extras;
  if (extras_on) {
    loop_extras.on = true;
    loop_extras.take_interrupt = [&extras] { return extras.interrupts->take(); };
    loop_extras.run_command = [&commands, &out](std::string_view line) {
      return run_command(line, commands, out);
    };
    loop_extras.reading = [&extras, &editor](std::string_view earlier_lines) {
      extras.completer->set_earlier_lines(earlier_lines);
      editor->continue_statement(earlier_lines);
    };
  }
  Status ended =
      run_statement_loop(*editor, entries, console_session, PROC_MANAGER(), out, loop_extras);
  // The graphml format has written the statements' graphs on standard output into one document,
  // ended with the loop.
  RunOutcome written = console_output.end();
  return ended ? std::move(written) : RunOutcome::failed(std::move(ended.error()));
}

}  // namespace zembrova::console
