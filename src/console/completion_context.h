#pragma once
// Where in a statement a word to complete stands, judged by the statement's tokens
// (text/statement_tokens.h) before it: what kind of name belongs there, and the labels a
// statement binds its variables to ("MATCH (p:person)" binds p to person).
//
//   completion_context("MATCH (p:person) WHERE p.")  // kProperties, labels {"person"}
//   completion_context("MATCH ()-[:")                 // kEdgeLabels

#include <string>
#include <string_view>
#include <vector>

namespace zembrova::console {

struct CompletionContext {
  enum class Kind {
    kKeywords,      // anywhere else: the statement words, and every name known
    kVertexLabels,  // after ":" inside "(...)", or "|" after a vertex label
    kEdgeLabels,    // after ":" inside "[...]", or "|" after an edge label
    kProperties,    // after "NAME."
    kProcedures,    // after CALL PROC (text/procedure_words.h)
    kParameters,    // after "$"
    kNothing,       // inside a string, a backtick name or a comment
  };
  Kind kind = Kind::kKeywords;
  // kProperties: the labels the statement binds NAME to, in their order (none: not bound, or
  // NAME is itself a property).
  std::vector<std::string_view> labels{};
};

// The context of a word that begins at the end of `text`, the statement's text before the word
// (with the lines before the cursor's line). Only the text after its last ";" in plain text
// counts. The views are into `text`.
CompletionContext completion_context(std::string_view text);

// A variable and a label the statement binds it to.
struct Binding {
  std::string_view variable;
  std::string_view label;

  friend bool operator==(const Binding&, const Binding&) = default;
};

// Every label of a vertex or an edge pattern with the pattern's variable, the identifier just
// after its "(" or "[", in the order of the text: "(p:person:employee)" binds p twice. The views
// are into `text`.
std::vector<Binding> bound_labels(std::string_view text);

// A property a statement reads of a variable: "p.name".
struct PropertyRead {
  std::string_view variable;
  std::string_view property;

  friend bool operator==(const PropertyRead&, const PropertyRead&) = default;
};

// Every "NAME.PROPERTY" of the text, in its order. The views are into `text`.
std::vector<PropertyRead> property_reads(std::string_view text);

}  // namespace zembrova::console
