// The result writers of every output format over a MessagePack result as a server sends it,
// with the texts as they are (files, pipes) and with their control characters visible (a
// terminal). Beyond crashes: visible output holds no byte a terminal obeys (C0 but the line
// feed and tsv's separating tab, DEL, C1); a result whose names and cell texts hold no control
// character is written the same either way; every jsonl line is a JSON object, and means the
// same either way; dot and graphml write the same either way, as UTF-8 without control
// characters.
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <utility>

#include "output/batch.h"
#include "output/result_writer.h"
#include "support/finding.h"
#include "support/terminal_bytes.h"
#include "text/control_chars.h"
#include "text/unicode.h"
#include "value/data_set.h"

namespace {

using namespace zembrova;

// The table writer prints to standard output, as every writer here is made to: standard output
// is a file in memory, emptied before each write and read back after it.
class CapturedOutput {
 public:
  CapturedOutput() {
    const int fd = ::memfd_create("result_writers", 0);
    if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0) zembrova::fuzz::finding("no output file");
    ::close(fd);
  }

  // What `write` (given stdout) wrote there.
  template <typename Write>
  std::string capture(Write write) {
    std::fflush(stdout);
    if (::ftruncate(STDOUT_FILENO, 0) != 0 || ::lseek(STDOUT_FILENO, 0, SEEK_SET) != 0) {
      zembrova::fuzz::finding("cannot empty the output file");
    }
    write(stdout);
    std::fflush(stdout);
    std::string out(static_cast<std::size_t>(::lseek(STDOUT_FILENO, 0, SEEK_CUR)), '\0');
    if (::pread(STDOUT_FILENO, out.data(), out.size(), 0) != static_cast<ssize_t>(out.size())) {
      zembrova::fuzz::finding("cannot read the output file back");
    }
    return out;
  }
};

// Whether a column name or a cell text of the batch holds a control character.
bool has_control_chars(const output::Batch& batch) {
  for (std::size_t c = 0; c < batch.column_count(); ++c) {
    if (text::has_control_chars(batch.column_name(c))) return true;
  }
  std::string cell;
  for (std::size_t r = 0; r < batch.row_count(); ++r) {
    for (std::size_t c = 0; c < batch.cell_count(r); ++c) {
      cell.clear();
      batch.append_text(r, c, cell);
      if (text::has_control_chars(cell)) return true;
    }
  }
  return false;
}

// Checks that the two jsonl outputs have the same lines, each JSON of the same meaning.
void check_json_lines(std::string_view plain, std::string_view visible) {
  while (!plain.empty() || !visible.empty()) {
    const std::size_t plain_end = plain.find('\n');
    const std::size_t visible_end = visible.find('\n');
    zembrova::fuzz::expect(
        plain_end != std::string_view::npos && visible_end != std::string_view::npos,
        "a jsonl output does not end with a line feed, or has fewer lines");
    const auto parsed = [](std::string_view line) {
      return nlohmann::json::parse(line, nullptr, /*allow_exceptions=*/false);
    };
    const nlohmann::json plain_line = parsed(plain.substr(0, plain_end));
    const nlohmann::json visible_line = parsed(visible.substr(0, visible_end));
    zembrova::fuzz::expect(!plain_line.is_discarded() && plain_line.is_object(),
                           "a jsonl line is not a JSON object");
    zembrova::fuzz::expect(plain_line == visible_line,
                           "a jsonl line means something else on a terminal");
    plain.remove_prefix(plain_end + 1);
    visible.remove_prefix(visible_end + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static CapturedOutput output;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const auto decoded = value::DataSet::new_from_rmp_msg(bytes);
  if (!decoded) return 0;
  static const value::LabelMap labels = {{0, "person"}, {1, "kn\x1b[0mows"}, {3, "\xc2\x85"}};
  const bool plain_texts = !has_control_chars(output::RecordBatch(*decoded, labels));

  using format::Format;
  for (const auto& [each_format, name] : {std::pair{Format::kTable, "table"},
                                          {Format::kCsv, "csv"},
                                          {Format::kTsv, "tsv"},
                                          {Format::kJsonl, "jsonl"},
                                          {Format::kVertical, "vertical"},
                                          {Format::kDot, "dot"},
                                          {Format::kGraphml, "graphml"}}) {
    const Format format = each_format;  // a lambda below takes it
    const std::string in = std::string(" (") + name + ")";
    std::array<std::string, 2> written;  // as they are, visible
    for (const text::Controls controls : {text::Controls::kAsTheyAre, text::Controls::kVisible}) {
      written[controls == text::Controls::kVisible] = output.capture([&](std::FILE* stream) {
        const auto writer = output::make_result_writer(format, stream, controls);
        // Twice, as two batches of one statement.
        for (int batch = 0; batch < 2; ++batch) {
          zembrova::fuzz::expect(!writer->write_batch(output::RecordBatch(*decoded, labels)),
                                 "a batch could not be written");
        }
        zembrova::fuzz::expect(!writer->finish(), "a statement's end could not be written");
      });
    }
    if (format == Format::kDot || format == Format::kGraphml) {
      // The graph formats make every text safe for their readers wherever they are written.
      zembrova::fuzz::expect(written[0] == written[1],
                             "a graph is written otherwise on a terminal" + in);
      zembrova::fuzz::expect(text::is_utf8(written[0]), "a graph is not UTF-8" + in);
      zembrova::fuzz::expect(
          zembrova::testing::first_control(written[0], false) == std::string_view::npos,
          "a graph holds a control character" + in);
    }
    const bool tabs_allowed = format == Format::kTsv;
    zembrova::fuzz::expect(
        zembrova::testing::first_control(written[1], tabs_allowed) == std::string_view::npos,
        "visible output holds a control character" + in);
    if (plain_texts && format != Format::kJsonl) {
      zembrova::fuzz::expect(
          written[0] == written[1],
          "texts without control characters written otherwise on a terminal" + in);
    }
    if (format == Format::kJsonl) check_json_lines(written[0], written[1]);
  }
  return 0;
}
