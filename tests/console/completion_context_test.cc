#include "console/completion_context.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zembrova::console {
namespace {

using Kind = CompletionContext::Kind;

TEST(CompletionContextTest, FollowsTheTokensBeforeTheWord) {
  struct Case {
    std::string_view text;
    Kind kind;
    std::vector<std::string_view> labels = {};
  };
  const std::vector<Case> cases = {
      {"", Kind::kKeywords},
      {"MATCH ", Kind::kKeywords},
      {"MATCH (p) RETURN ", Kind::kKeywords},
      // Labels by the innermost bracket open.
      {"MATCH (p:", Kind::kVertexLabels},
      {"MATCH (:", Kind::kVertexLabels},
      {"MATCH (p: ", Kind::kVertexLabels},
      {"MATCH (p:person:", Kind::kVertexLabels},
      {"MATCH (p:person|", Kind::kVertexLabels},
      {"MATCH (p)-[:", Kind::kEdgeLabels},
      {"MATCH (p)-[k:", Kind::kEdgeLabels},
      {"MATCH ()-[:knows|", Kind::kEdgeLabels},
      {"MATCH ([x] (:", Kind::kVertexLabels},
      {"MATCH (p)-[k:knows]->(:", Kind::kVertexLabels},
      {"MATCH (p {name: ", Kind::kKeywords},
      {"RETURN [x IN xs | ", Kind::kKeywords},
      {"RETURN 1 + :", Kind::kKeywords},
      {"RETURN x ? :", Kind::kKeywords},
      // A closing bracket without its opening one closes nothing.
      {"MATCH [(p] q:", Kind::kVertexLabels},
      // Properties, of the labels the name is bound to.
      {"MATCH (p:person) RETURN p.", Kind::kProperties, {"person"}},
      {"MATCH (p:person:employee), (q) WHERE p.", Kind::kProperties, {"person", "employee"}},
      {"MATCH (q:city) RETURN p.", Kind::kProperties},
      {"MATCH ()-[k:knows]-() RETURN k.", Kind::kProperties, {"knows"}},
      {"MATCH (p:person) RETURN p.address.", Kind::kProperties},
      {"MATCH (p:person) RETURN p .", Kind::kKeywords},
      {"RETURN 1.", Kind::kKeywords},
      // Only the statement the text ends in binds.
      {"MATCH (p:person) RETURN p; MATCH (p) RETURN p.", Kind::kProperties},
      // Over the lines of a statement.
      {"\nMATCH (p:person)\nRETURN p.", Kind::kProperties, {"person"}},
      {"\nMATCH (p\n:", Kind::kVertexLabels},
      // Procedures and parameters.
      {"CALL PROC ", Kind::kProcedures},
      {"call  proc\n", Kind::kProcedures},
      {"CREATE PROC ", Kind::kKeywords},
      {"CALL ", Kind::kKeywords},
      {"RETURN 'CALL PROC ", Kind::kNothing},
      {"RETURN $", Kind::kParameters},
      {"RETURN $ ", Kind::kKeywords},
      // Inside a string, a backtick name or a comment: nothing.
      {"RETURN 'Al", Kind::kNothing},
      {"RETURN \"it\\\"s ", Kind::kNothing},
      {"MATCH (`odd ", Kind::kNothing},
      {"RETURN 1 // note ", Kind::kNothing},
      {"RETURN 1 /* note ", Kind::kNothing},
      {"RETURN 1 // note\n", Kind::kKeywords},
      {"RETURN 'a' ", Kind::kKeywords},
      {"RETURN 1 /* (p: */ ", Kind::kKeywords},
  };
  for (const Case& c : cases) {
    const CompletionContext context = completion_context(c.text);
    EXPECT_EQ(context.kind, c.kind) << c.text;
    EXPECT_EQ(context.labels, c.labels) << c.text;
  }
}

TEST(CompletionContextTest, BindsThePatternVariableToItsLabels) {
  EXPECT_EQ(
      bound_labels("MATCH (p:person:employee)-[k:knows|likes]->(:city), (q {a: 1}), "
                   "(c:`odd`), ( s : site )"),
      (std::vector<Binding>{
          {"p", "person"}, {"p", "employee"}, {"k", "knows"}, {"k", "likes"}, {"s", "site"}}));
  // A map inside a pattern binds nothing of its own.
  EXPECT_EQ(bound_labels("MATCH (p:person {name: 'x'}), ({x: 1})"),
            (std::vector<Binding>{{"p", "person"}}));
  EXPECT_EQ(bound_labels("RETURN 'MATCH (p:person)'"), std::vector<Binding>{});
  // A closing bracket without its opening one closes nothing.
  EXPECT_EQ(bound_labels("MATCH (p] :x)"), (std::vector<Binding>{{"p", "x"}}));
}

TEST(CompletionContextTest, FindsThePropertiesReadOfVariables) {
  EXPECT_EQ(
      property_reads("MATCH (p) WHERE p.age > 1 RETURN p.name AS n, q . x, 1.5, 'p.z', "
                     "p.address.city, end.at"),
      (std::vector<PropertyRead>{{"p", "age"}, {"p", "name"}, {"p", "address"}, {"end", "at"}}));
}

}  // namespace
}  // namespace zembrova::console
