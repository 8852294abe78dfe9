#include "console/console_output.h"

#include <cstdio>
#include <iostream>

#include "console/output_routes.h"

namespace zembrova::console {

ConsoleOutput::ConsoleOutput(const format::Settings& settings, LineEditor& editor)
    : terminals_(settings.terminals), editor_(editor) {
  display_.format = settings.format;
  display_.pager = settings.pager;
  route_messages();
}

format::Settings ConsoleOutput::settings() const {
  return {.format = display_.format, .pager = display_.pager, .terminals = terminals_};
}

text::Controls ConsoleOutput::message_controls() const {
  return terminals_.controls(standard_streams(settings()).lines);
}

void ConsoleOutput::set_format(format::Format format, bool auto_vertical) {
  display_.format = format;
  display_.auto_vertical = auto_vertical;
  route_messages();
}

void ConsoleOutput::send_results_to(std::unique_ptr<OutputFile> file) {
  // The same file opened again has been emptied: the end of the document it held would land
  // in the new one.
  if (file != nullptr && display_.file != nullptr && file->is_same_file(*display_.file)) {
    display_.file->document() = output::GraphmlDocument();
  }
  if (const std::optional<std::string> failure = close_output_file()) {
    std::cerr << write_error_line(*failure) << std::endl;
  }
  display_.file = std::move(file);
  if (display_.file != nullptr) {
    messages_ << "results go to " << display_.file->path() << std::endl;
  } else {
    messages_ << "results go to standard output" << std::endl;
  }
}

StatementStreams ConsoleOutput::begin_statement(std::function<void()> on_stop,
                                                bool interrupt_ends_pager) {
  // Only this thread sets paged_, so the output it begins here stays until end_statement().
  PagedOutput* paged = nullptr;
  if (!display_.pager.empty() && display_.file == nullptr && terminals_.out) {
    auto begun = PagedOutput::begin(display_.pager, std::move(on_stop), interrupt_ends_pager);
    if (begun) {
      paged = begun->get();
      const MutexLock lock(paged_mutex_);
      paged_ = std::move(*begun);
    } else {
      std::fprintf(stderr, "%s\n", begun.error().c_str());
    }
  }
  StatementStreams streams = standard_streams(settings());
  if (display_.file != nullptr) {
    // \o: what would go to standard output goes to the file, byte for byte, but for the error
    // lines, which stay where the user sees them.
    std::FILE* const file = display_.file->stream();
    streams.errors = streams.lines;
    streams.errors_controls = streams.lines_controls;
    if (streams.lines == stdout) {
      streams.lines = file;
      streams.lines_controls = text::Controls::kAsTheyAre;
    }
    streams.rows = file;
    streams.rows_controls = text::Controls::kAsTheyAre;
  }
  if (paged != nullptr) {
    streams.rows = paged->stand_in(streams.rows);
    streams.lines = paged->stand_in(streams.lines);
    streams.notices = paged->notices();
  } else {
    // Statements shown through a pager each show a document of their own; each file, and
    // standard output, has one.
    streams.document = display_.file != nullptr ? &display_.file->document() : &document_;
  }
  return streams;
}

StatementStreams ConsoleOutput::discarding_statement() {
  if (discarded_ == nullptr) discarded_.reset(std::fopen("/dev/null", "w"));
  StatementStreams streams = standard_streams(settings());
  if (discarded_ == nullptr) return streams;
  streams.errors = stderr;
  streams.errors_controls = terminals_.controls(stderr);
  streams.rows = discarded_.get();
  streams.lines = discarded_.get();
  return streams;
}

bool ConsoleOutput::end_statement() {
  PagedOutput* paged = nullptr;
  {
    const MutexLock lock(paged_mutex_);
    paged = paged_.get();
  }
  // Not under the lock: Ctrl+C may still end the pager while it shows the end of the output.
  const bool paging_stopped = paged != nullptr && paged->end();
  std::unique_ptr<PagedOutput> ended;
  {
    const MutexLock lock(paged_mutex_);
    ended = std::move(paged_);
  }
  // The statement stopped at the write that failed; the file takes no more.
  if (display_.file != nullptr && display_.file->failure()) send_results_to(nullptr);
  return paging_stopped;
}

void ConsoleOutput::end_pager() {
  const MutexLock lock(paged_mutex_);
  if (paged_ != nullptr) paged_->end_pager();
}

RunOutcome ConsoleOutput::end() {
  (void)close_output_file();
  if (std::error_code failed = document_.finish(stdout)) {
    return RunOutcome::output_failed(failed.message());
  }
  if (output_failure_) return RunOutcome::output_failed(*output_failure_);
  return RunOutcome::finished();
}

void ConsoleOutput::route_messages() {
  std::FILE* const lines = standard_streams(settings()).lines;
  // As that stream itself: standard error's is tied to standard output, so that the rows
  // waiting there are shown before a prompt.
  const std::ostream& chosen = lines == stderr ? std::cerr : std::cout;
  messages_.rdbuf(chosen.rdbuf());
  messages_.tie(chosen.tie());
  messages_.flags(chosen.flags());
  editor_.draw_on(lines);
}

std::optional<std::string> ConsoleOutput::close_output_file() {
  if (display_.file == nullptr) return std::nullopt;
  const std::error_code failed = display_.file->close();
  display_.file.reset();
  if (!failed) return std::nullopt;
  if (!output_failure_) output_failure_ = failed.message();
  return failed.message();
}

}  // namespace zembrova::console
