#pragma once
// Tab completion of the interactive console (with the interactive extras on). It knows the
// statement words, the console's commands and their arguments, the local procedures, and the
// names that results of this session have shown; it never asks the server.

#include <string>
#include <string_view>
#include <vector>

#include "client/proc_manager.h"
#include "console/completion_names.h"
#include "output/batch.h"
#include "value/data_set.h"

namespace zembrova::console {

class Completer {
 public:
  explicit Completer(const ProcManager& procedures) : procedures_(procedures) {}

  // Takes the names a result batch shows: its column names (the part after the last "." too),
  // the labels of its label map, the labels of the vertices and edges in its first rows
  // ("label: NAME") and the names in its schema values ('..._name: "NAME"', 'name: "NAME"'); see
  // shown_names for the bounds of the scan of a cell. The names of this session kept are the most
  // recent ones (RecentNames::kSessionBounds): a name seen again becomes the most recent.
  void learn(const output::Batch& batch, const value::LabelMap& labels);

  // What the console completes a word with.
  enum class Kind {
    kWords,  // candidates(): words
    kFiles,  // file names (readline's own completion of them)
  };
  struct Completion {
    Kind kind = Kind::kWords;
    std::vector<std::string> words;
    // Whether a space follows a completed word; not after a procedure name, which its ";"
    // follows.
    bool space_after = true;
  };
  // The completions of `word`, the text before the cursor back to the last word break, with
  // `before` the line's text before that word:
  //   - a command line ("\" first): the command names, then the command's argument words, or
  //     files for \i and \o;
  //   - after "CALL PROC": the local procedures;
  //   - else the statement words and the names learnt, in the case of what was typed for the
  //     statement words (all capitals when the word's first letter is one, else small letters).
  Completion complete(std::string_view before, std::string_view word) const;

  // The characters at which a word to complete starts after, on a line that starts as `line`.
  static const char* word_breaks(std::string_view line);

 private:
  void learn_name(std::string_view name);

  const ProcManager& procedures_;
  RecentNames names_;
};

}  // namespace zembrova::console
