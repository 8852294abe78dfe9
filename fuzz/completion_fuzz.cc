// Tab completion: the input up to its first NUL byte as the statement text before the cursor
// (its last line the cursor's, the lines before it the earlier lines), the rest as an encoded
// DataSetMsg (a result batch as a server sends it). Learning keeps only names, within the
// store's bounds, and offers every label it learnt; completion gives sorted words, each once,
// that begin with the word typed; the store of recent names follows a plain list of them.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "common.pb.h"
#include "console/completion.h"
#include "console/completion_context.h"
#include "console/completion_names.h"
#include "console/result_names.h"
#include "output/batch.h"
#include "protocol/result_view.h"
#include "support/finding.h"
#include "text/unicode.h"

namespace {

using namespace zembrova;
using fuzz::expect;

bool within(std::string_view part, std::string_view text) {
  return part.data() >= text.data() && part.data() + part.size() <= text.data() + text.size();
}

// The most recent of the words of `text` (cut at blanks and line feeds), added in turn, by a plain
// list of them.
void check_recent_names(std::string_view text) {
  std::vector<std::string_view> sequence;
  for (std::size_t start = 0; start < text.size();) {
    const std::size_t end = std::min(text.find_first_of(" \n", start), text.size());
    if (end > start) sequence.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  const console::RecentNames::Bounds bounds{.max_names = 4, .max_bytes = 24};
  console::RecentNames names(bounds);
  std::vector<std::string> model;
  for (std::string_view name : sequence) {
    names.add(name);
    std::erase(model, name);
    model.emplace_back(name);
    const auto bytes = [&model] {
      std::size_t total = 0;
      for (const std::string& kept : model) total += kept.size();
      return total;
    };
    while (!model.empty() && (model.size() > bounds.max_names || bytes() > bounds.max_bytes)) {
      model.erase(model.begin());
    }
    expect(std::equal(model.begin(), model.end(), names.oldest_first().begin(),
                      names.oldest_first().end()),
           "the recent names are not the most recent ones");
    expect(names.bytes() == bytes(), "the bytes of the recent names are miscounted");
  }
}

void check_names(const console::SessionNames& names, const console::RecentNames::Bounds& bounds) {
  expect(names.store().oldest_first().size() <= bounds.max_names, "more names than the bound");
  expect(names.store().bytes() <= bounds.max_bytes, "more bytes of names than the bound");
  for (std::string_view name : names.all()) expect(console::is_name(name), "a name that is none");
}

// Learns the batch into a small store and into a completer; each vertex and edge label the
// completer learnt is offered where a label of its kind goes.
void check_learning(std::string_view encoded, std::string_view statement) {
  common::DataSetMsg message;
  if (!message.ParseFromArray(encoded.data(), static_cast<int>(encoded.size()))) return;
  const std::string bytes = message.SerializeAsString();
  protocol::DataSetView view;
  view.add(bytes);
  const output::ProtocolBatch batch(view);
  const console::RecentNames::Bounds small{.max_names = 8, .max_bytes = 96};
  console::SessionNames names(small);
  console::learn_result(batch, {}, console::statement_labels(statement), names,
                        {.rows = 4, .values = 64});
  check_names(names, small);

  ProcManager procedures;
  console::Completer completer(procedures);
  completer.begin_result(statement);
  completer.learn(batch, {});
  console::SessionNames all;
  console::learn_result(batch, {}, {}, all);
  check_names(all, console::RecentNames::kSessionBounds);
  const auto offered = [&completer](std::string_view before, std::string_view name) {
    const std::vector<std::string> words = completer.complete(before, name).words;
    return std::find(words.begin(), words.end(), name) != words.end();
  };
  for (std::string_view label : all.of_kind(console::NameKind::kVertexLabel)) {
    expect(offered("MATCH (n:", label), "a vertex label learnt is not offered");
  }
  for (std::string_view label : all.of_kind(console::NameKind::kEdgeLabel)) {
    expect(offered("MATCH ()-[:", label), "an edge label learnt is not offered");
  }
}

void check_completion(std::string_view statement) {
  for (const console::Binding& binding : console::bound_labels(statement)) {
    expect(!binding.variable.empty() && !binding.label.empty(), "an empty binding");
    expect(within(binding.variable, statement) && within(binding.label, statement),
           "a binding outside the text");
  }
  for (std::string_view label : console::completion_context(statement).labels) {
    expect(within(label, statement), "a label outside the text");
  }
  // The cursor's line after the earlier lines, its word from the last word break.
  const std::size_t line_start = statement.rfind('\n');
  const std::string_view earlier =
      line_start == std::string_view::npos ? std::string_view() : statement.substr(0, line_start);
  const std::string_view line =
      line_start == std::string_view::npos ? statement : statement.substr(line_start + 1);
  const std::size_t word_start = line.find_last_of(console::Completer::word_breaks(line));
  const std::size_t start = word_start == std::string_view::npos ? 0 : word_start + 1;
  ProcManager procedures;
  procedures.insert("TALLY", "RETURN 1;");
  console::Completer completer(procedures);
  completer.set_earlier_lines(earlier);
  const console::Completer::Completion completion =
      completer.complete(line.substr(0, start), line.substr(start));
  const std::vector<std::string>& words = completion.words;
  expect(std::adjacent_find(words.begin(), words.end(), std::greater_equal<>()) == words.end(),
         "the words are not sorted, each once");
  for (const std::string& word : words) {
    expect(text::equal_ignoring_ascii_case(std::string_view(word).substr(0, line.size() - start),
                                           line.substr(start)),
           "a word that does not begin with the word typed");
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t nul = std::min(input.find('\0'), input.size());
  const std::string_view statement = input.substr(0, nul);
  check_recent_names(statement);
  check_completion(statement);
  if (nul < input.size()) check_learning(input.substr(nul + 1), statement);
  return 0;
}
