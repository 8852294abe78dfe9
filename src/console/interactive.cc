#include "console/interactive.h"

#include <cstdio>
#include <iostream>
#include <memory>

#include "client/execute.h"
#include "client/proc_manager.h"
#include "console/history.h"
#include "console/line_editor.h"
#include "console/output_routes.h"
#include "console/paged_output.h"
#include "console/statement_loop.h"

namespace zembrova::console {
namespace {

class SessionConnection : public Connection {
 public:
  SessionConnection(Session& session, const output::Settings& output,
                    output::GraphmlDocument& document)
      : session_(session), output_(output), document_(document) {}

  std::string_view user() const override { return session_.user; }
  std::uint32_t graph_id() const override { return session_.graph_id; }

  // With a pager set and standard output on a terminal, an output taller than the terminal goes
  // through its own pager process.
  Status execute(std::string_view statement, bool no_echo) override {
    std::unique_ptr<PagedOutput> paged;
    if (!output_.pager.empty() && output_.terminals.out) {
      protocol::QueryServiceClient& stub = *session_.stub;
      auto begun = PagedOutput::begin(output_.pager, [&stub] { stub.stop_calls(); });
      if (begun) {
        paged = std::move(*begun);
      } else {
        std::fprintf(stderr, "%s\n", begun.error().c_str());
      }
    }
    StatementStreams streams = standard_streams(output_);
    if (paged) {
      streams.rows = paged->stand_in(streams.rows);
      streams.lines = paged->stand_in(streams.lines);
    } else {
      // Statements shown through a pager each show a document of their own.
      streams.document = &document_;
    }
    Status executed =
        execute_query(*session_.stub, session_.graph_id, session_.session_id, statement,
                      session_.batch_size, no_echo, output_.format, streams);
    // A pager quit before the end only ends what the statement shows: its call in flight was
    // cancelled, or its output could no longer be written.
    if (paged && paged->end()) {
      session_.stub->resume_calls();
      return {};
    }
    return executed;
  }

  Status reconnect() override {
    // The endpoint in use first, then the others in their order.
    Result<Session> fresh =
        login({standard_streams(output_).lines, stderr}, session_.endpoint_index);
    if (!fresh) return tl::unexpected(fresh.error());
    session_.stub = std::move(fresh->stub);
    session_.session_id = std::move(fresh->session_id);
    session_.graph_id = fresh->graph_id;
    session_.batch_size = fresh->batch_size;
    session_.endpoint_index = fresh->endpoint_index;
    return {};
  }

  void logout() override { (void)zembrova::logout(*session_.stub, session_.session_id); }

 private:
  Session& session_;
  const output::Settings& output_;
  output::GraphmlDocument& document_;
};

}  // namespace

Status run_interactive(Session& session, const output::Settings& output) {
  // Prompts and messages go where the statements' other lines go.
  std::FILE* const lines = standard_streams(output).lines;
  std::unique_ptr<LineEditor> editor = make_line_editor(lines);
  Result<std::string> path = history_file_path();
  if (!path) return tl::unexpected(path.error());
  History history(std::move(*path));
  // A history that cannot be loaded is no reason to refuse work; the user is told why it is empty.
  if (Status loaded = history.load(); !loaded) {
    std::cerr << "Attention: " << loaded.error().carried() << std::endl;
  }
  for (const std::string& entry : history.entries()) editor->add_history(entry);

  // The graphml format writes the statements' graphs into one document, ended with the loop.
  output::GraphmlDocument document;
  SessionConnection connection(session, output, document);
  Status ended = run_statement_loop(*editor, history, connection, PROC_MANAGER(),
                                    lines == stderr ? std::cerr : std::cout);
  if (std::error_code failed = document.finish(stdout); failed && ended) {
    return tl::unexpected(write_failure(failed.message()));
  }
  return ended;
}

}  // namespace zembrova::console
