// The completion learner: the input as a cell text, and its lines as the column names and cells
// of a batch. The scan finds what the regular expression of its meaning finds (on inputs short
// enough for one), within its bounds; the store of recent names follows a plain list of them;
// everything learnt is offered.
#include <algorithm>
#include <cstdint>
#include <regex>
#include <string>
#include <vector>

#include "console/completion.h"
#include "console/completion_names.h"
#include "support/finding.h"
#include "support/text_batch.h"

namespace {

using namespace zembrova;
using console::NameScan;
using fuzz::expect;

// The names of the regular expression, limited as `scan` limits them. std::regex recurses for
// every character of a match: only short cells are given to it.
std::vector<std::string_view> names_by_regex(std::string_view cell, const NameScan& scan) {
  static const std::regex shown(R"((?:label: |_name: "|\bname: ")([A-Za-z_][A-Za-z0-9_]*))");
  std::vector<std::string_view> names;
  for (auto match = std::cregex_iterator(cell.data(), cell.data() + cell.size(), shown);
       match != std::cregex_iterator(); ++match) {
    const auto& name = (*match)[1];
    if (static_cast<std::size_t>(match->position()) < scan.scanned_bytes &&
        static_cast<std::size_t>(name.length()) <= scan.max_name_length) {
      names.emplace_back(name.first, static_cast<std::size_t>(name.length()));
    }
  }
  return names;
}

void check_scan(std::string_view cell) {
  constexpr std::size_t kRegexCell = 512;
  const NameScan small{.scanned_bytes = 40, .max_name_length = 6};
  for (const NameScan& scan : {NameScan{}, small}) {
    const std::vector<std::string_view> names = console::shown_names(cell, scan);
    for (std::string_view name : names) {
      expect(console::is_name(name, scan.max_name_length), "a name that is no short identifier");
      expect(name.data() >= cell.data() && name.data() + name.size() <= cell.data() + cell.size(),
             "a name outside the cell");
    }
    if (cell.size() <= kRegexCell) {
      expect(names == names_by_regex(cell, scan), "the scan differs from the regular expression");
    }
  }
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

// A batch of the input's lines as columns and as the cells of a row, then the whole input as a
// cell: each name found is offered, as long as there are fewer names than the completer keeps
// (which 16 KiB of input cannot exceed).
void check_completer(std::string_view input) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start <= input.size();) {
    const std::size_t end = std::min(input.find('\n', start), input.size());
    lines.emplace_back(input.substr(start, end - start));
    start = end + 1;
  }
  ProcManager procedures;
  console::Completer completer(procedures);
  completer.learn(testing::TextBatch(lines, {lines, {std::string(input)}}), {});
  if (input.size() > 16 * 1024) return;
  for (const std::string& line : lines) {
    std::vector<std::string_view> names = console::shown_names(line);
    if (console::is_name(line, NameScan{}.max_name_length)) names.emplace_back(line);
    for (std::string_view name : names) {
      const std::vector<std::string> offered = completer.complete("MATCH (n:", name).words;
      expect(std::find(offered.begin(), offered.end(), name) != offered.end(),
             "a name learnt is not offered");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  check_scan(input);
  check_recent_names(input);
  check_completer(input);
  return 0;
}
