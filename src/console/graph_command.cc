/*
 * Carries out \graph: sorts its argument into a request, then draws the last result's graph on the
 * terminal, writes it to a file or opens it as a picture. A statement given as the argument is run
 * first, and its graph is then drawn as a plain \graph would. Drawing and writing start from
 * graph_of, which refuses a missing or empty graph, and make the whole text or picture before
 * putting any of it out. Layouts go through one wrapper that lets Ctrl+C end them. Failures travel
 * up as one-line texts for the caller to show.
 */
#include "console/graph_command.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "console/desktop_open.h"
#include "console/paged_output.h"
#include "output/dot_graph.h"
#include "output/graph_text.h"
#include "picture/picture.h"
#include "text/output.h"
#include "text/unicode.h"

namespace zembrova::console {
namespace {

using picture::Failure;

struct Extension {
  std::string_view suffix;
  GraphFile file;
};
// The suffixes include their dot, so a word such as "mysvg" does not count as a file name.
constexpr std::array<Extension, 5> kExtensions = {{{".svg", GraphFile::kSvg},
                                                   {".png", GraphFile::kPng},
                                                   {".pdf", GraphFile::kPdf},
                                                   {".dot", GraphFile::kDot},
                                                   {".graphml", GraphFile::kGraphml}}};

// The kind of file a word names by its extension, if it names one.
std::optional<GraphFile> file_kind(std::string_view word) {
  for (const Extension& extension : kExtensions) {
    // The word must be longer than the suffix: "Out.SVG" names an SVG file, ".svg" alone names
    // none. The length test also keeps the subtraction from wrapping around for short words.
    if (word.size() > extension.suffix.size() &&
        text::equal_ignoring_ascii_case(word.substr(word.size() - extension.suffix.size()),
                                        extension.suffix)) {
      return extension.file;
    }
  }
  return std::nullopt;
}

// "12 vertices and 1 edge".
std::string size_text(const output::Graph& graph) {
  const auto count = [](std::size_t n, std::string_view one, std::string_view more) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : more);
  };
  return count(graph.node_count(), "vertex", "vertices") + " and " +
         count(graph.link_count(), "edge", "edges");
}

// `why` completes the sentence "the graph of 12 vertices and 1 edge is ...", so it has to read on
// from "is".
std::string too_big_for_text(const output::Graph& graph, std::string_view why) {
  return "the graph of " + size_text(graph) + " is " + std::string(why) +
         "; \\graph FILE.svg (or .png, .pdf) writes it to a file";
}

// The picture's failure as one line for the user.
std::string failure_line(const Failure& failure) {
  return failure.message.empty() ? std::string("the picture could not be made") : failure.message;
}

// Layouts end after picture's time limit, or by Ctrl+C: the channel's descriptor becomes
// readable.
picture::RunLimits limits_of(const CommandContext& context) {
  picture::RunLimits limits;
  limits.cancel_fd = context.interrupt_fd();
  return limits;
}

// Runs `make` (a layout), then drops the Ctrl+C that ended it: it was the layout's, not the next
// read's.
template <typename Make>
auto layout(CommandContext& context, const Make& make) {
  // The interrupts are dropped only after `make` has returned, for a failed layout as well as a
  // good one; dropped earlier, a Ctrl+C could not end the layout.
  auto made = make(limits_of(context));
  context.drop_interrupts();
  return made;
}

// Writes `bytes` to `fd`, the file at `path` opened for writing, and closes it; fails with why
// not.
tl::expected<void, std::string> write_and_close(int fd, const std::string& path,
                                                std::string_view bytes) {
  const bool written = text::write_all(fd, bytes);
  // Saved before close, which may set errno anew, so that a failed write is reported with its own
  // reason.
  const int write_error = errno;
  // Closed even after a failed write, so the descriptor does not leak. The result counts because
  // some file systems report a write error only at this point.
  const bool closed = ::close(fd) == 0;
  if (!written || !closed) {
    return tl::unexpected("cannot write " + path + ": " +
                          std::strerror(written ? errno : write_error));
  }
  return {};
}

// The bytes of the graph as a file of `kind`.
tl::expected<std::string, std::string> file_bytes(CommandContext& context,
                                                  const output::Graph& graph, GraphFile kind) {
  switch (kind) {
    // The two text formats need no layout, so they return before the picture code and its limits.
    case GraphFile::kDot:
      return output::DotGraph().text(graph);
    case GraphFile::kGraphml:
      return output::graphml_text(graph);
    case GraphFile::kSvg:
    case GraphFile::kPng:
    case GraphFile::kPdf:
      break;
  }
  // Only the three picture kinds get this far, so what is neither PNG nor PDF is SVG.
  const picture::ImageKind image = kind == GraphFile::kPng   ? picture::ImageKind::kPng
                                   : kind == GraphFile::kPdf ? picture::ImageKind::kPdf
                                                             : picture::ImageKind::kSvg;
  const std::string dot = output::DotGraph().text(graph);
  auto rendered = layout(context, [&](const picture::RunLimits& limits) {
    return picture::render_image(dot, image, limits);
  });
  if (!rendered) return tl::unexpected(failure_line(rendered.error()));
  return std::move(*rendered);
}

// Writes the text to standard output; with a pager set and standard output a terminal, through
// the pager once it is taller than the terminal (PagedOutput), as a statement's output.
void show_text(CommandContext& context, const std::string& drawing) {
  const std::string& pager = context.display().pager;
  if (!pager.empty() && ::isatty(STDOUT_FILENO) == 1) {
    auto paged = PagedOutput::begin(
        pager, [] {}, context.interrupt_fd() >= 0);
    if (paged) {
      (void)text::write_to((*paged)->stand_in(stdout), drawing);
      (void)(*paged)->end();
      // As after a layout: a Ctrl+C typed while the pager was up is not meant for the next read.
      context.drop_interrupts();
      return;
    }
    // A pager that cannot be started costs only this line; the drawing then goes straight to
    // standard output.
    std::fprintf(stderr, "%s\n", paged.error().c_str());
  }
  (void)text::write_to(stdout, drawing);
  (void)text::flush(stdout);
}

tl::expected<void, std::string> draw_as_text(CommandContext& context, const output::Graph& graph,
                                             const picture::TerminalView& view) {
  // Tested before the layout, so that a graph over the limit costs no layout time.
  if (graph.node_count() > picture::kTextDrawingMaxNodes) {
    return tl::unexpected(too_big_for_text(graph, "too big to draw as text"));
  }
  const std::string dot = output::DotGraph().text(graph);
  auto drawn = layout(context, [&](const picture::RunLimits& limits) {
    return picture::draw_text(dot, view.columns, limits);
  });
  // Told apart from other failures because the size of the drawing is the cause, and writing to a
  // file is a way round it.
  if (!drawn && drawn.error().kind == Failure::Kind::kTooWide) {
    return tl::unexpected(too_big_for_text(
        graph, "drawn wider than the terminal's " + std::to_string(view.columns) + " columns"));
  }
  if (!drawn) return tl::unexpected(failure_line(drawn.error()));
  // Ends the last line so that the prompt starts on a line of its own. An empty drawing is left
  // empty, and back() must not be called on it.
  if (!drawn->empty() && drawn->back() != '\n') *drawn += '\n';
  show_text(context, *drawn);
  return {};
}

tl::expected<void, std::string> draw_as_image(CommandContext& context, const output::Graph& graph,
                                              const picture::TerminalView& view) {
  // Reached when images were asked for by the argument or by graph_view; the automatic choice in
  // draw comes here only if the terminal has an image protocol.
  if (view.images == picture::ImageProtocol::kNone) {
    return tl::unexpected(std::string(
        "this terminal shows no images; \\graph text draws the graph as text, \\graph FILE.png "
        "writes it to a file"));
  }
  const std::string dot = output::DotGraph().text(graph);
  auto png = layout(context, [&](const picture::RunLimits& limits) {
    return picture::render_image(dot, picture::ImageKind::kPng, limits);
  });
  if (!png) return tl::unexpected(failure_line(png.error()));
  // Two rows fewer: the line of the command and the next prompt stay on the screen with it.
  picture::TerminalView fitted = view;
  // A terminal of 24 rows leaves 22 for the image; one of three rows or fewer still leaves 1.
  fitted.rows = std::max(1, view.rows - 2);
  auto sequence = picture::image_sequence(*png, fitted);
  if (!sequence) return tl::unexpected(failure_line(sequence.error()));
  *sequence += '\n';
  (void)text::write_to(stdout, *sequence);
  (void)text::flush(stdout);
  return {};
}

// The graph to draw or write, or why there is none.
tl::expected<const output::Graph*, std::string> graph_of(const CommandContext& context) {
  const output::Graph* graph = context.last_graph();
  // A graph without vertices counts as none, so callers that get a pointer may dereference it and
  // have something to draw.
  if (graph == nullptr || graph->node_count() == 0) {
    return tl::unexpected(std::string("the last result has no graph to draw"));
  }
  return graph;
}

// Tells on stderr, apart from a drawing on standard output, that the graph is incomplete. Callers
// do so before the layout, so the notice is given even if the layout then fails.
void tell_bound(const output::Graph& graph) {
  if (!graph.incomplete()) return;
  (void)text::write_to(stderr, "\\graph: " + output::bound_text(graph) + "\n");
}

tl::expected<void, std::string> draw(CommandContext& context, GraphView forced) {
  auto graph = graph_of(context);
  if (!graph) return tl::unexpected(std::move(graph.error()));
  // A forced view wins over the setting, so \graph text draws even while graph_view is off. An
  // automatic view is settled further down by what the terminal can show, which leaves only text
  // or image for the last step.
  GraphView view = forced != GraphView::kAuto ? forced : context.graph_view();
  if (view == GraphView::kOff) {
    return tl::unexpected(
        std::string("graph_view is off; \\graph text or \\graph image draws the graph"));
  }
  const picture::TerminalView terminal = context.terminal_view();
  if (view == GraphView::kAuto) {
    view = terminal.images != picture::ImageProtocol::kNone ? GraphView::kImage : GraphView::kText;
  }
  tell_bound(**graph);
  return view == GraphView::kImage ? draw_as_image(context, **graph, terminal)
                                   : draw_as_text(context, **graph, terminal);
}

tl::expected<void, std::string> write_to_file(CommandContext& context, std::string_view path,
                                              GraphFile kind, std::ostream& out) {
  auto graph = graph_of(context);
  if (!graph) return tl::unexpected(std::move(graph.error()));
  tell_bound(**graph);
  // The bytes are complete before the file is opened, because O_TRUNC empties an existing file at
  // once: a layout that fails or is cancelled leaves the old content alone.
  auto bytes = file_bytes(context, **graph, kind);
  if (!bytes) return tl::unexpected(std::move(bytes.error()));
  // open needs a null-terminated string, which a string_view does not promise.
  const std::string name(path);
  // The umask narrows the 0666, as for other newly created files, and O_CLOEXEC keeps programs
  // started meanwhile from inheriting the descriptor.
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return tl::unexpected("cannot open " + name + ": " + std::strerror(errno));
  if (auto written = write_and_close(fd, name, *bytes); !written) return written;
  out << "graph written to " << name << std::endl;
  return {};
}

tl::expected<void, std::string> open_picture(CommandContext& context, std::ostream& out) {
  auto graph = graph_of(context);
  if (!graph) return tl::unexpected(std::move(graph.error()));
  tell_bound(**graph);
  auto svg = file_bytes(context, **graph, GraphFile::kSvg);
  if (!svg) return tl::unexpected(std::move(svg.error()));
  const char* folder = std::getenv("TMPDIR");
  // With TMPDIR unset or empty the file goes to /tmp. mkstemps writes the chosen name over the six
  // X's in place, so `path` is the real name afterwards. The 4 passed to it is the length of
  // ".svg" and must change with the suffix.
  std::string path = std::string(folder != nullptr && *folder != '\0' ? folder : "/tmp") +
                     "/zembrova-graph-XXXXXX.svg";
  // mkstemps makes the file the console's alone (0600), under a name no one could take first.
  const int fd = ::mkstemps(path.data(), 4);
  if (fd < 0)
    return tl::unexpected("cannot make a temporary file: " + std::string(std::strerror(errno)));
  if (auto written = write_and_close(fd, path, *svg); !written) return written;
  // Having no desktop is no failure: the picture has been made, and the user is told where.
  if (!desktop_present()) {
    out << "the picture is in " << path << " (no desktop to open it on)" << std::endl;
    return {};
  }
  auto opened = open_on_desktop(path);
  // The file is not removed on any way out, since a program may still read it after this returns;
  // the messages therefore name its path.
  if (!opened) return tl::unexpected(opened.error() + "; the picture is in " + path);
  out << "the picture is in " << path << ", opened with " << *opened << std::endl;
  return {};
}

tl::expected<void, std::string> draw_statement(CommandContext& context,
                                               std::string_view statement) {
  // Stays false unless the run inside the lambda finishes, so a cancelled statement never leads to
  // drawing an older graph.
  bool finished = false;
  context.cancellable(
      [&] { finished = context.run_measured(statement, false).outcome.is_finished(); });
  // A statement that failed has said why; one cancelled, that it was.
  if (!finished) return {};
  // Drawn as graph_view says; with graph_view off the statement has run by now, and draw answers
  // with its refusal.
  return draw(context, GraphView::kAuto);
}

}  // namespace

// Tries the fixed words first, then a file name, and takes what is left as a statement. The
// request's `text` is a view into `argument`, which must outlive it.
GraphRequest graph_request(std::string_view argument) {
  using Kind = GraphRequest::Kind;
  // The defaults of GraphRequest stand for a plain \graph: draw, with the view left to the
  // setting.
  if (argument.empty()) return {};
  if (text::equal_ignoring_ascii_case(argument, "text")) {
    return {.kind = Kind::kDraw, .view = GraphView::kText, .text = {}};
  }
  if (text::equal_ignoring_ascii_case(argument, "image")) {
    return {.kind = Kind::kDraw, .view = GraphView::kImage, .text = {}};
  }
  if (text::equal_ignoring_ascii_case(argument, "open")) return {.kind = Kind::kOpen, .text = {}};
  // Only a single word can be a file name: "out.svg" is one, while "my graph.svg" has a blank and
  // is run as a statement. This also keeps a longer statement that happens to end in such a suffix
  // from being taken for a path.
  if (argument.find_first_of(" \t\r\n") == std::string_view::npos) {
    if (const std::optional<GraphFile> file = file_kind(argument)) {
      return {.kind = Kind::kFile, .file = *file, .text = argument};
    }
  }
  return {.kind = Kind::kStatement, .text = argument};
}

tl::expected<void, std::string> run_graph_command(CommandContext& context,
                                                  std::string_view argument, std::ostream& out) {
  const GraphRequest request = graph_request(argument);
  // Drawings go to standard output through C stdio, not through `out`. Text still buffered in
  // `out` is put out first so that it cannot turn up after the drawing.
  out << std::flush;
  switch (request.kind) {
    case GraphRequest::Kind::kDraw:
      return draw(context, request.view);
    case GraphRequest::Kind::kFile:
      return write_to_file(context, request.text, request.file, out);
    case GraphRequest::Kind::kOpen:
      return open_picture(context, out);
    case GraphRequest::Kind::kStatement:
      return draw_statement(context, request.text);
  }
  // Each kind returns from the switch; this gives the function a value on the path after it.
  return {};
}

}  // namespace zembrova::console
