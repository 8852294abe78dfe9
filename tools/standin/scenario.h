#pragma once
// A loaded scenario: every answer already encoded, so that serving a call only picks bytes.
// The file format is described in README.md.

#include <chrono>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <tl/expected.hpp>
#include <utility>
#include <vector>

namespace zembrova::standin {

// One answer to one call.
struct Answer {
  enum class Kind {
    kMessage,     // send `bytes` as the response message, status OK
    kError,       // end the call with gRPC status `code` and `message`
    kNoResponse,  // end the call with status OK and no message
  };
  Kind kind = Kind::kMessage;
  std::string bytes;
  int code = 0;
  std::string message;
  std::chrono::milliseconds delay{0};
};

using AnswerPtr = std::shared_ptr<const Answer>;

// The batches of one execution of a statement, as runs of equal answers, so that a generated
// result of a million identical batches holds one answer.
class Execution {
 public:
  // Makes the answer to the i-th call of a generated run; called as each call comes.
  using Generate = std::function<AnswerPtr(std::size_t)>;

  // Appends `answer` as the next `count` batches.
  void append(AnswerPtr answer, std::size_t count = 1);
  // Appends `count` batches that `generate` makes when they are asked for, so that a result of
  // gigabytes takes no memory; count > 0.
  void append_generated(Generate generate, std::size_t count);
  // The answer to the n-th call (from 0); calls past the end get the last batch.
  AnswerPtr batch(std::size_t n) const;
  bool empty() const { return runs_.empty(); }

 private:
  struct Run {
    AnswerPtr answer;   // the run's answer, unless it is generated
    Generate generate;  // makes each answer of a generated run
    std::size_t count;
  };
  std::vector<Run> runs_;
};

struct StatementEntry {
  std::string text;                   // matched exactly, when there is no pattern
  std::optional<std::regex> pattern;  // matched against the whole statement
  std::vector<Execution> executions;  // never empty

  bool matches(const std::string& statement) const;
};

struct Scenario {
  std::vector<AnswerPtr> logins;  // never empty
  std::vector<StatementEntry> statements;
  std::vector<AnswerPtr> logouts;  // never empty
};

// Parses and encodes a scenario from its JSON text; the error names the place that is wrong,
// e.g. "statements[1].batches[0]: unknown key \"stat\"".
tl::expected<Scenario, std::string> load_scenario(const std::string& json_text);

}  // namespace zembrova::standin
