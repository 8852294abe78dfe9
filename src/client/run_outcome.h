#pragma once
// RunOutcome: how a statement's run ended, and how a run of statements (a -q text, a -f file,
// the interactive loop) ended. The console chooses its exit status from it (console/app.cc).

#include <optional>
#include <string>
#include <string_view>

#include "error/error_code.h"

namespace zembrova {

class RunOutcome {
 public:
  enum class Kind {
    kFinished,      // it ran to its end
    kFailed,        // with an error: the server's, or one of the console's own (a login)
    kCancelled,     // by the user (Ctrl+C with the interactive extras), its line printed
    kOutputFailed,  // its output could not be written: the reader had gone, the disk was full
  };

  static RunOutcome finished() { return RunOutcome(Kind::kFinished); }
  static RunOutcome failed(ErrorCode error);
  static RunOutcome cancelled() { return RunOutcome(Kind::kCancelled); }
  // `reason` as the system words it, e.g. "No space left on device".
  static RunOutcome output_failed(std::string reason);

  Kind kind() const { return kind_; }
  bool is_finished() const { return kind_ == Kind::kFinished; }
  bool is_cancelled() const { return kind_ == Kind::kCancelled; }
  // The error of a failed run; nullptr for any other outcome.
  const ErrorCode* failure() const { return error_ ? &*error_ : nullptr; }
  // Why the output could not be written; empty for any other outcome.
  const std::string& output_failure() const { return reason_; }

  friend bool operator==(const RunOutcome&, const RunOutcome&) = default;

 private:
  explicit RunOutcome(Kind kind) : kind_(kind) {}

  Kind kind_;
  std::optional<ErrorCode> error_;
  std::string reason_;
};

// The line that reports output that could not be written: "write error: " and the reason.
std::string write_error_line(std::string_view reason);

}  // namespace zembrova
