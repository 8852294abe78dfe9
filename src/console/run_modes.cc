/*
 * Cuts a text at semicolons and executes the pieces in order in one session, and loads a whole
 * file into memory as text. The two functions share no state. Failures travel as return values: an
 * ErrorCode from a run, a plain description from a file read.
 */
#include "console/run_modes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "client/execute.h"
#include "text/unicode.h"

namespace zembrova::console {

Status run_statements(Session& session, std::string_view text, output::Format format) {
  std::size_t start = 0;
  // For "A;" the first pass leaves start at 2, equal to the size; one more pass sees an empty
  // piece and moves start to 3, which ends the loop. The bound also keeps start within what substr
  // accepts.
  while (start <= text.size()) {
    std::size_t end = text.find(';', start);
    if (end == std::string_view::npos) end = text.size();
    const std::string_view statement = text::trim(text.substr(start, end - start));
    start = end + 1;
    if (statement.empty()) continue;
    Status executed = execute_query(*session.stub, session.graph_id, session.session_id, statement,
                                    session.batch_size, /*no_echo=*/false, format);
    if (!executed) return executed;
  }
  // The run is over whatever the server answers: a session it cannot close is its own concern.
  (void)logout(*session.stub, session.session_id);
  return {};
}

tl::expected<std::string, std::string> read_statement_file(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return tl::unexpected(std::string(std::strerror(errno)));
  std::string content;
  char buffer[1 << 16];
  while (true) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // close may overwrite errno, so the reason is saved first.
      const int error = errno;
      ::close(fd);
      return tl::unexpected(std::string(std::strerror(error)));
    }
    if (got == 0) break;
    content.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  // Checked on the whole content, because a multi-byte character can be split between two reads.
  if (!text::is_utf8(content)) return tl::unexpected(std::string("the file is not UTF-8 text"));
  return content;
}

}  // namespace zembrova::console
