#include "console/feedback_commands.h"

#include <charconv>
#include <optional>
#include <vector>

#include "text/unicode.h"

namespace zembrova::console {
namespace {

// The first word of `argument` and the rest, trimmed.
std::pair<std::string_view, std::string_view> first_word(std::string_view argument) {
  const std::size_t end = argument.find_first_of(" \t");
  if (end == std::string_view::npos) return {argument, {}};
  return {argument.substr(0, end), text::trim(argument.substr(end))};
}

// A whole number in 1..=most written in decimal digits alone.
std::optional<std::uint64_t> count_in(std::string_view word, std::uint64_t most) {
  std::uint64_t count = 0;
  const auto [end, failed] = std::from_chars(word.data(), word.data() + word.size(), count);
  if (failed != std::errc() || end != word.data() + word.size() || word.starts_with('+') ||
      count < 1 || count > most) {
    return std::nullopt;
  }
  return count;
}

// The statement a command runs: the one given, else the last entry.
tl::expected<std::string, std::string> statement_to_run(const CommandContext& context,
                                                        std::string_view given) {
  if (!given.empty()) return std::string(given);
  if (std::optional<std::string> last = context.last_entry()) return std::move(*last);
  return tl::unexpected(std::string("no statement has been run yet"));
}

}  // namespace

tl::expected<void, std::string> repeat_statement(CommandContext& context, std::string_view argument,
                                                 std::ostream& out) {
  const auto [count_word, given] = first_word(argument);
  const std::optional<std::uint64_t> count = count_in(count_word, kMaxRepeats);
  if (!count) {
    return tl::unexpected("expects a number of runs from 1 to " + std::to_string(kMaxRepeats) +
                          ", not " + text::debug_quote(count_word));
  }
  const tl::expected<std::string, std::string> statement = statement_to_run(context, given);
  if (!statement) return tl::unexpected(statement.error());
  std::vector<RunFigures> runs;
  context.cancellable([&] {
    for (std::uint64_t run = 0; run < *count; ++run) {
      const CommandContext::Measured measured = context.run_measured(*statement, run == 0);
      if (!measured.outcome.is_finished()) return;
      runs.push_back(measured.figures);
    }
  });
  out << repeat_summary(runs) << std::flush;
  return {};
}

}  // namespace zembrova::console
