#pragma once
// Tab completion of the interactive console (with the interactive extras on). It knows the
// statement words, the console's commands and their arguments, the local procedures, the
// statement parameters, and the names that results of this session have shown; it offers what
// fits where the cursor stands in the statement (console/completion_context.h). It never asks the
// server, and everything it offers it already holds.

#include <string>
#include <string_view>
#include <vector>

#include "client/proc_manager.h"
#include "console/completion_context.h"
#include "console/completion_names.h"
#include "console/result_names.h"
#include "output/batch.h"
#include "settings/client_config.h"
#include "value/data_set.h"

namespace zembrova::console {

class Completer {
 public:
  explicit Completer(const ProcManager& procedures) : procedures_(procedures) {}

  // After "$", the names of `params` (the session's, which must outlive the completer).
  void use_params(const ParamMap& params) { params_ = &params; }

  // The lines of the statement read before the line being edited, each after a line feed
  // (StatementBuffer::text()); empty while its first line is read.
  void set_earlier_lines(std::string_view lines) { earlier_lines_.assign(lines); }

  // Before the batches of `statement` are learnt: the labels it binds its variables to are those
  // of the properties its columns name ("p.name" and "name" of "MATCH (p:person) RETURN p.name";
  // console/result_names.h).
  void begin_result(std::string_view statement);
  // Takes the names a result batch shows (console/result_names.h). The names of this session
  // kept are the most recent ones (RecentNames::kSessionBounds): a name seen again becomes the
  // most recent.
  void learn(const output::Batch& batch, const value::LabelMap& labels);

  // What the console completes a word with.
  enum class Kind {
    kWords,  // candidates(): words
    kFiles,  // file names (readline's own completion of them)
  };
  struct Completion {
    Kind kind = Kind::kWords;
    // Sorted, each once.
    std::vector<std::string> words;
    // Whether a space follows a completed word; not after a procedure name, which its ";"
    // follows.
    bool space_after = true;
  };
  // The completions of `word`, the text before the cursor back to the last word break, with
  // `before` the line's text before that word:
  //   - a command line ("\" first on a statement's first line): the command names, then the
  //     command's argument words, or files for \i and \o;
  //   - otherwise by the context of the word in the statement's text (the earlier lines, then
  //     `before`): vertex labels, edge labels, the properties of the label a variable is bound to,
  //     the local procedures or the parameters; nothing inside a string, name or comment; else
  //     the statement words in the case of what was typed (all capitals when the word's first
  //     letter is one, else small letters) and every name learnt.
  // Names keep their case: those that begin with `word` in its case are offered, or when there
  // are none those that begin with it in any case. Where no label, or no property, of the kind
  // asked for fits, the properties of any label and then every name learnt are offered.
  Completion complete(std::string_view before, std::string_view word) const;

  // The characters at which a word to complete starts after, on a line that starts as `line`.
  static const char* word_breaks(std::string_view line);

 private:
  std::vector<std::string> statement_names(const CompletionContext& context,
                                           std::string_view word) const;

  const ProcManager& procedures_;
  const ParamMap* params_ = nullptr;
  std::string earlier_lines_;
  // The statement whose result is learnt, and what it says of the result's names.
  std::string statement_;
  StatementLabels statement_labels_;
  SessionNames names_;
};

}  // namespace zembrova::console
