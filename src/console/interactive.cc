#include "console/interactive.h"

#include <iostream>

#include "client/execute.h"
#include "client/proc_manager.h"
#include "console/history.h"
#include "console/line_editor.h"
#include "console/statement_loop.h"

namespace zembrova::console {
namespace {

class SessionConnection : public Connection {
 public:
  explicit SessionConnection(Session& session) : session_(session) {}

  std::string_view user() const override { return session_.user; }
  std::uint32_t graph_id() const override { return session_.graph_id; }

  Status execute(std::string_view statement, bool no_echo) override {
    return execute_query(*session_.stub, session_.graph_id, session_.session_id, statement,
                         session_.batch_size, no_echo);
  }

  Status reconnect() override {
    Result<Session> fresh = login();
    if (!fresh) return tl::unexpected(fresh.error());
    session_.stub = std::move(fresh->stub);
    session_.session_id = std::move(fresh->session_id);
    session_.graph_id = fresh->graph_id;
    session_.batch_size = fresh->batch_size;
    return {};
  }

  void logout() override { (void)zembrova::logout(*session_.stub, session_.session_id); }

 private:
  Session& session_;
};

}  // namespace

Status run_interactive(Session& session) {
  std::unique_ptr<LineEditor> editor = make_line_editor();
  Result<std::string> path = history_file_path();
  if (!path) return tl::unexpected(path.error());
  History history(std::move(*path));
  // A history that cannot be loaded is no reason to refuse work; the user is told why it is empty.
  if (Status loaded = history.load(); !loaded) {
    std::cerr << "Attention: " << loaded.error().carried() << std::endl;
  }
  for (const std::string& entry : history.entries()) editor->add_history(entry);

  SessionConnection connection(session);
  return run_statement_loop(*editor, history, connection, client::PROC_MANAGER(), std::cout);
}

}  // namespace zembrova::console
