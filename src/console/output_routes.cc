/*
 * Turns the output settings into the streams for statements and logins; both take their line
 * stream from format::message_stream, so the two agree.
 */
#include "console/output_routes.h"

namespace zembrova::console {

StatementStreams standard_streams(const format::Settings& settings) {
  // Kept in a local so that lines_controls is worked out for the very stream in lines.
  std::FILE* const lines = format::message_stream(settings.format);
  return {.rows = stdout,
          .lines = lines,
          .notices = stderr,
          .rows_controls = settings.terminals.controls(stdout),
          .lines_controls = settings.terminals.controls(lines)};
}

LoginStreams login_streams(const format::Settings& settings) {
  return {.lines = format::message_stream(settings.format),
          .failures = stderr,
          .failure_controls = settings.terminals.controls(stderr)};
}

}  // namespace zembrova::console
