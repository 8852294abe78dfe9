/*
 * Parses the arguments of \repeat and \watch and runs one statement over and over. Both commands
 * check the argument and settle on the statement first, so a bad argument comes back as an error
 * text before any run. The loops then go inside CommandContext::cancellable and leave it at the
 * first run that does not finish. \repeat gathers the finished runs' figures for one summary line,
 * while \watch writes a header before each run and pauses between runs.
 */
#include "console/feedback_commands.h"

#include <fmt/format.h>

#include <charconv>
#include <ctime>
#include <optional>
#include <vector>

#include "text/unicode.h"

namespace zembrova::console {
namespace {

// The first word of `argument` and the rest, trimmed.
std::pair<std::string_view, std::string_view> first_word(std::string_view argument) {
  // Only the rest is trimmed: a leading blank in `argument` would give an empty first word.
  const std::size_t end = argument.find_first_of(" \t");
  if (end == std::string_view::npos) return {argument, {}};
  return {argument.substr(0, end), text::trim(argument.substr(end))};
}

// A whole number in 1..=most written in decimal digits alone.
std::optional<std::uint64_t> count_in(std::string_view word, std::uint64_t most) {
  std::uint64_t count = 0;
  const auto [end, failed] = std::from_chars(word.data(), word.data() + word.size(), count);
  // from_chars stops at the first character that is no digit, so comparing `end` with the word's
  // end is what refuses "5x". An empty word, or a number too large for 64 bits, shows in `failed`.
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

// How \watch was asked to run.
struct WatchPlan {
  double seconds = kDefaultWatchSeconds;
  // Empty means no limit.
  std::optional<std::uint64_t> count;
};

tl::expected<WatchPlan, std::string> watch_plan(std::string_view argument) {
  WatchPlan plan;
  bool seconds_given = false;
  for (std::string_view rest = argument; !rest.empty();) {
    const auto [word, after] = first_word(rest);
    rest = after;
    const auto wrong = [shown = word] {
      return tl::unexpected(
          fmt::format("expects [SECONDS] [count=N], SECONDS from {:g} to {:g}, "
                      "N from 1 to {}; not {}",
                      kMinWatchSeconds, kMaxWatchSeconds, kMaxRepeats, text::debug_quote(shown)));
    };
    // The words may come in either order, "5 count=3" or "count=3 5". A second count= falls
    // through to the number parsing below, which fails on its letters and so refuses it.
    if (word.starts_with("count=") && !plan.count) {
      plan.count = count_in(word.substr(6), kMaxRepeats);
      if (!plan.count) return wrong();
      continue;
    }
    double seconds = 0;
    const auto [end, failed] =
        std::from_chars(word.data(), word.data() + word.size(), seconds, std::chars_format::fixed);
    // The range test is negated as a whole so that "nan", which from_chars accepts, is refused
    // too: its comparisons are false.
    if (seconds_given || failed != std::errc() || end != word.data() + word.size() ||
        !(seconds >= kMinWatchSeconds && seconds <= kMaxWatchSeconds)) {
      return wrong();
    }
    plan.seconds = seconds;
    seconds_given = true;
  }
  return plan;
}

// The local time as "2027-01-04 12:30:00".
std::string local_time_now() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  return std::string(text, std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local));
}

}  // namespace

tl::expected<void, std::string> watch_statement(CommandContext& context, std::string_view argument,
                                                std::ostream& out) {
  const tl::expected<WatchPlan, std::string> plan = watch_plan(argument);
  if (!plan) return tl::unexpected(plan.error());
  const tl::expected<std::string, std::string> statement = statement_to_run(context, {});
  if (!statement) return tl::unexpected(statement.error());
  // 0.25 s becomes 250 ms; the shortest time allowed, 0.1 s, still gives 100 ms.
  const auto between =
      std::chrono::round<std::chrono::milliseconds>(std::chrono::duration<double>(plan->seconds));
  context.cancellable([&] {
    for (std::uint64_t run = 0; !plan->count || run < *plan->count; ++run) {
      // The pause comes before each run but the first, so count=3 waits twice and returns right
      // after the third run.
      if (run > 0 && !context.pause(between)) return;
      out << fmt::format("{} (every {:g} s): {}\n", local_time_now(), plan->seconds, *statement)
          << std::flush;
      if (!context.run_measured(*statement, true).outcome.is_finished()) return;
    }
  });
  return {};
}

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
  // Kept outside the lambda so that the figures of finished runs outlast a run that ends the loop
  // early.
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
