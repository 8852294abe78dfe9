// The result writers of each format, fed batches of either form.

#include "output/result_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "output/json_keys.h"
#include "output/memory_stream.h"
#include "output/text_sink.h"

namespace zembrova::output {
namespace {

using format::Format;
using value::Value;
using value::ValueKind;

Value text(std::string s) { return Value::make<ValueKind::String>(std::move(s)); }
Value integer(std::int64_t v) { return Value::make<ValueKind::Int64>(v); }

value::DataSet data_set(std::vector<std::string> columns, std::vector<std::vector<Value>> rows) {
  value::DataSet data{std::move(columns), {}};
  // Rows are not padded to the number of columns, which lets tests build rows that are too short
  // or too long.
  for (auto& row : rows) data.rows.push_back(value::Row{std::move(row), 0});
  return data;
}

// Writes the batches, in order, with one writer of the format.
std::string written(Format format, const std::vector<value::DataSet>& batches,
                    text::Controls controls = text::Controls::kAsTheyAre) {
  const value::LabelMap labels = {{3, "person"}};
  MemoryStream stream;
  const std::unique_ptr<ResultWriter> writer = make_result_writer(format, stream.get(), controls);
  for (const value::DataSet& batch : batches) {
    EXPECT_FALSE(writer->write_batch(RecordBatch(batch, labels)));
  }
  return stream.text();
}

TEST(ResultWriterTest, EachFormatOverTwoBatches) {
  // The cells hold what each format must treat specially: comma, quote, tab, backslash and line
  // break. The last row lacks its second cell, which leaves an empty field in CSV and TSV, but no
  // key in JSON and no line in the vertical form.
  const std::vector<value::DataSet> batches = {
      data_set({"name", "note"}, {{text("Ann"), text("a,b")}, {text("B\"o"), text("x\ty\\z")}}),
      data_set({"name", "note"}, {{text("\xe4\xb8\xad"), text("l1\r\nl2")}, {text("Dee")}}),
  };
  struct Case {
    Format format;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {Format::kCsv,
       "name,note\n"
       "Ann,\"a,b\"\n"
       "\"B\"\"o\",x\ty\\z\n"
       "\xe4\xb8\xad,\"l1\r\nl2\"\n"
       "Dee,\n"},
      {Format::kTsv,
       "name\tnote\n"
       "Ann\ta,b\n"
       "B\"o\tx\\ty\\\\z\n"
       "\xe4\xb8\xad\tl1\\r\\nl2\n"
       "Dee\t\n"},
      {Format::kJsonl,
       "{\"name\":\"Ann\",\"note\":\"a,b\"}\n"
       "{\"name\":\"B\\\"o\",\"note\":\"x\\ty\\\\z\"}\n"
       "{\"name\":\"\xe4\xb8\xad\",\"note\":\"l1\\r\\nl2\"}\n"
       "{\"name\":\"Dee\"}\n"},
      // Names padded to "name"; the CJK value is two columns wide; record numbers run on.
      {Format::kVertical,
       "-[ RECORD 1 ]\n"
       "name | Ann\n"
       "note | a,b\n"
       "-[ RECORD 2 ]\n"
       "name | B\"o\n"
       "note | x\ty\\z\n"
       "-[ RECORD 3 ]\n"
       "name | \xe4\xb8\xad\n"
       "note | l1\n"
       "     | l2\n"
       "-[ RECORD 4 ]\n"
       "name | Dee\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    EXPECT_EQ(written(c.format, batches), c.expected);
  }
}

TEST(ResultWriterTest, VerticalRulesEveryRecordToTheBatchsWidestLine) {
  // The last field is the type, and type 3 is "person" in the labels that written() passes.
  const auto vertex = Value::make<ValueKind::VertexKey>(value::VertexKey{7, 8, 0, 3});
  // The widest line is "v    | id: 7, label: person" with 7 + 20 = 27 columns, so both rules are
  // 27 long although record 2 needs only 25. The two CJK characters of the second name take four
  // columns, hence "id" is padded to four. An empty value leaves no blank after the bar.
  EXPECT_EQ(written(Format::kVertical,
                    {data_set({"id", "\xe5\x90\x8d\xe5\xad\x97", "v"},
                              {{integer(1), text("\xe4\xb8\xad\xe6\x96\x87 text"), vertex},
                               {integer(2), text(""), text("a\nlonger second line")}})}),
            "-[ RECORD 1 ]--------------\n"
            "id   | 1\n"
            "\xe5\x90\x8d\xe5\xad\x97 | \xe4\xb8\xad\xe6\x96\x87 text\n"
            "v    | id: 7, label: person\n"
            "-[ RECORD 2 ]--------------\n"
            "id   | 2\n"
            "\xe5\x90\x8d\xe5\xad\x97 |\n"
            "v    | a\n"
            "     | longer second line\n");
}

TEST(ResultWriterTest, HeaderOncePerStatementFromTheFirstBatchWithColumns) {
  // The first batch has no columns, so the header waits; the second brings "n" without rows and
  // writes it; the last two add only their rows.
  const std::vector<value::DataSet> batches = {data_set({}, {}), data_set({"n"}, {}),
                                               data_set({"n"}, {{integer(1)}}),
                                               data_set({"n"}, {{integer(2)}})};
  EXPECT_EQ(written(Format::kCsv, batches), "n\n1\n2\n");
  EXPECT_EQ(written(Format::kTsv, batches), "n\n1\n2\n");
  // A statement without columns or rows writes nothing.
  EXPECT_EQ(written(Format::kCsv, {data_set({}, {})}), "");
}

TEST(ResultWriterTest, JsonKeysOfRepeatedAndMissingNames) {
  const std::vector<Value> row = {integer(1), integer(2), integer(3), integer(4), integer(5)};
  struct Case {
    std::vector<std::string> columns;
    std::string expected;
  };
  // In the second case the repeated "a" would become "a_2", which the third column owns, so it
  // moves on to "a_3". In the third case the fourth cell would be "4", already a column, and
  // becomes "4_2", while the fifth is free to be "5".
  const std::vector<Case> cases = {
      {{"a", "a", "a", "b", "c"}, R"({"a":1,"a_2":2,"a_3":3,"b":4,"c":5})"},
      // A suffix never takes a name that a column has.
      {{"a", "a", "a_2", "b", "c"}, R"({"a":1,"a_3":2,"a_2":3,"b":4,"c":5})"},
      // Cells beyond the named columns are keyed by their position.
      {{"x", "4", "y"}, R"({"x":1,"4":2,"y":3,"4_2":4,"5":5})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(written(Format::kJsonl, {data_set(c.columns, {row})}), c.expected + "\n");
  }
}

TEST(ResultWriterTest, JsonKeysFollowTheColumnNamesOfEachBatch) {
  EXPECT_EQ(written(Format::kJsonl, {data_set({"a", "a"}, {{integer(1), integer(2)}}),
                                     data_set({"a", "a"}, {{integer(3), integer(4), integer(5)}}),
                                     data_set({"b", "3"}, {{integer(6), integer(7), integer(8)}})}),
            "{\"a\":1,\"a_2\":2}\n"
            "{\"a\":3,\"a_2\":4,\"3\":5}\n"
            "{\"b\":6,\"3\":7,\"3_2\":8}\n");
}

// The keys' search for a free suffix takes up where it left off for the same name, so its work
// grows linearly with the columns however often a name repeats.
TEST(UniqueKeysTest, WorkGrowsLinearlyWithRepeats) {
  struct Case {
    std::string label;
    std::vector<std::string> names;
  };
  std::vector<Case> cases = {{"one name repeated", {}}, {"its suffixes taken as names", {}}};
  constexpr std::size_t kNames = 5000;
  cases[0].names.assign(kNames, "a");
  for (std::size_t i = 0; i < kNames; ++i) {
    cases[1].names.push_back(i % 2 == 0 ? "a" : "a_" + std::to_string(i / 2 + 2));
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    const UniqueKeys result = unique_keys(c.names);
    ASSERT_EQ(result.keys.size(), kNames);
    EXPECT_EQ(std::set<std::string>(result.keys.begin(), result.keys.end()).size(), kNames);
    // Each candidate is looked up once: it is taken by a name or a key at most once each.
    EXPECT_LE(result.lookups, 3 * kNames);
  }
  EXPECT_EQ(unique_keys(cases[0].names).keys.back(), "a_5000");
  EXPECT_EQ(unique_keys({"a", "a", "a_2", "a", "a_3"}).keys,
            (std::vector<std::string>{"a", "a_4", "a_2", "a_5", "a_3"}));
}

TEST(ResultWriterTest, CsvQuotesALoneEmptyField) {
  struct Case {
    Format format;
    value::DataSet batch;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {Format::kCsv, data_set({""}, {{text("")}, {text("x")}, {}}), "\"\"\n\"\"\nx\n\"\"\n"},
      // Lines of more than one field are not empty and stay as they are.
      {Format::kCsv, data_set({"", ""}, {{text(""), text("")}}), ",\n,\n"},
      // tsv has no quoting: there the empty line is the row of one empty field.
      {Format::kTsv, data_set({""}, {{text("")}, {text("x")}}), "\n\nx\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(written(c.format, {c.batch}), c.expected);
  }
}

// A field is checked for the bytes that need escaping eight bytes at a time: each such byte,
// at every place of fields of up to three words, is found, and the bytes next to them in value
// (the space and the minus around the separators, a tab in csv, UTF-8, DEL) never count.
TEST(ResultWriterTest, EveryByteThatNeedsEscapingAtEveryPlaceOfAField) {
  struct Case {
    Format format;
    std::string specials;
    std::string plain;  // bytes that need no escape in the format
  };
  const std::vector<Case> cases = {
      {Format::kCsv, ",\"\r\n", " +-./09AZaz\t\\\x7f\xe4"},
      {Format::kTsv, "\\\t\r\n", " +,-\"09AZ[]\x0b\x0e\x7f\xe4"},
  };
  for (const Case& c : cases) {
    const auto escaped = [&](const std::string& field) {
      std::string out;
      if (c.format == Format::kCsv) {
        out = "\"";
        for (const char ch : field) out += ch == '"' ? std::string("\"\"") : std::string(1, ch);
        return out + "\"";
      }
      for (const char ch : field) {
        out += ch == '\\'   ? "\\\\"
               : ch == '\t' ? "\\t"
               : ch == '\r' ? "\\r"
               : ch == '\n' ? "\\n"
                            : std::string(1, ch);
      }
      return out;
    };
    for (std::size_t length = 1; length <= 24; ++length) {
      std::string plain;
      for (std::size_t i = 0; i < length; ++i) plain += c.plain[i % c.plain.size()];
      SCOPED_TRACE(testing::Message()
                   << "format " << static_cast<int>(c.format) << ", length " << length);
      EXPECT_EQ(written(c.format, {data_set({"v"}, {{text(plain)}})}), "v\n" + plain + "\n");
      for (std::size_t at = 0; at < length; ++at) {
        for (const char special : c.specials) {
          std::string field = plain;
          field[at] = special;
          EXPECT_EQ(written(c.format, {data_set({"v"}, {{text(field)}})}),
                    "v\n" + escaped(field) + "\n")
              << "byte " << static_cast<int>(special) << " at " << at;
        }
      }
    }
  }
}

TEST(ResultWriterTest, VerticalLinesOfValuesAndOfCellsBeyondTheColumns) {
  struct Case {
    std::string label;
    value::DataSet batch;
    std::string expected;
  };
  const std::vector<Case> cases = {
      // Only a carriage return before a line feed goes with it.
      {"carriage returns", data_set({"v"}, {{text("a\nb\r")}, {text("b\r")}, {text("a\r\nb\r\n")}}),
       "-[ RECORD 1 ]\nv | a\n  | b\r\n"
       "-[ RECORD 2 ]\nv | b\r\n"
       "-[ RECORD 3 ]\nv | a\n  | b\n"},
      // A cell beyond the named columns is named by its position, and the names are padded to
      // it as well.
      {"cells beyond the columns",
       data_set({"a", "b"}, {{integer(1), integer(2), integer(3), integer(4), integer(5),
                              integer(6), integer(7), integer(8), integer(9), text("x\ny")},
                             {integer(1)}}),
       "-[ RECORD 1 ]\n"
       "a  | 1\nb  | 2\n3  | 3\n4  | 4\n5  | 5\n6  | 6\n7  | 7\n8  | 8\n9  | 9\n10 | x\n   | y\n"
       "-[ RECORD 2 ]\n"
       "a  | 1\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(written(Format::kVertical, {c.batch}), c.expected);
  }
}

// A batch whose cells each note how much of the output the stream had received when they were
// asked for.
class ObservedBatch final : public Batch {
 public:
  ObservedBatch(const Batch& batch, const std::size_t& received)
      : batch_(batch), received_(received) {}
  std::size_t received_at_last_cell() const { return at_last_cell_; }

  std::size_t column_count() const override { return batch_.column_count(); }
  std::string_view column_name(std::size_t column) const override {
    return batch_.column_name(column);
  }
  std::size_t row_count() const override { return batch_.row_count(); }
  std::size_t cell_count(std::size_t row) const override { return batch_.cell_count(row); }
  void append_text(std::size_t row, std::size_t cell, std::string& out) const override {
    at_last_cell_ = received_;
    batch_.append_text(row, cell, out);
  }
  void append_json(std::size_t row, std::size_t cell, std::string& out) const override {
    at_last_cell_ = received_;
    batch_.append_json(row, cell, out);
  }
  CellValue value(std::size_t row, std::size_t cell) const override {
    at_last_cell_ = received_;
    return batch_.value(row, cell);
  }
  std::error_code print_table(text::TextTable& table, std::FILE* stream) const override {
    return batch_.print_table(table, stream);
  }

 private:
  const Batch& batch_;
  const std::size_t& received_;
  mutable std::size_t at_last_cell_ = 0;
};

TEST(ResultWriterTest, ABatchIsWrittenAsItIsLaidOut) {
  // A stream without buffer that counts the bytes it receives.
  std::size_t received = 0;
  const cookie_io_functions_t counting = {
      .read = nullptr,
      .write = [](void* cookie, const char*, std::size_t size) -> ssize_t {
        *static_cast<std::size_t*>(cookie) += size;
        return static_cast<ssize_t>(size);
      },
      .seek = nullptr,
      .close = nullptr,
  };
  std::FILE* stream = fopencookie(&received, "w", counting);
  ASSERT_NE(stream, nullptr);
  std::setvbuf(stream, nullptr, _IONBF, 0);
  std::vector<std::vector<Value>> rows(2000, {text(std::string(1000, 'x'))});
  const value::DataSet data = data_set({"v"}, std::move(rows));
  const value::LabelMap labels;
  for (const Format format : {Format::kCsv, Format::kTsv, Format::kJsonl, Format::kVertical}) {
    SCOPED_TRACE(static_cast<int>(format));
    received = 0;
    const RecordBatch batch(data, labels);
    const ObservedBatch observed(batch, received);
    ASSERT_FALSE(make_result_writer(format, stream)->write_batch(observed));
    // When the last cell was read, the text of the rows before it, 2 MB (more than a vertical
    // writer keeps of a batch while it measures it), was out but for at most a chunk and a row.
    EXPECT_GT(received, 2'000'000u);
    EXPECT_LE(received - observed.received_at_last_cell(), TextSink::kChunkBytes + 2000);
  }
  std::fclose(stream);
}

// Texts that a terminal would obey: in visible form when the writer writes to a terminal,
// before each format quotes, escapes and measures them; byte for byte otherwise.
TEST(ResultWriterTest, ControlCharactersOfServerTexts) {
  const std::vector<value::DataSet> batches = {
      data_set({"n\a", "c"}, {{text("red\x1b[31m!"), text("a\tb\r\xc2\x9b\x7f\xe4\xb8\xad\r\n2")}}),
  };
  struct Case {
    Format format;
    text::Controls controls;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {Format::kCsv, text::Controls::kVisible,
       "n\\x07,c\n"
       "red\\x1B[31m!,\"a\\tb\\r\\u009B\\x7F\xe4\xb8\xad\\r\n2\"\n"},
      {Format::kCsv, text::Controls::kAsTheyAre,
       "n\a,c\n"
       "red\x1b[31m!,\"a\tb\r\xc2\x9b\x7f\xe4\xb8\xad\r\n2\"\n"},
      // tsv writes tab and carriage return as its own escapes, the visible forms' backslashes
      // escaped.
      {Format::kTsv, text::Controls::kVisible,
       "n\\\\x07\tc\n"
       "red\\\\x1B[31m!\ta\\tb\\r\\\\u009B\\\\x7F\xe4\xb8\xad\\r\\n2\n"},
      {Format::kTsv, text::Controls::kAsTheyAre,
       "n\a\tc\n"
       "red\x1b[31m!\ta\\tb\\r\xc2\x9b\x7f\xe4\xb8\xad\\r\\n2\n"},
      {Format::kJsonl, text::Controls::kVisible,
       R"({"n\u0007":"red\u001b[31m!","c":"a\tb\r\u009b\u007f)"
       "\xe4\xb8\xad"
       R"(\r\n2"})"
       "\n"},
      {Format::kJsonl, text::Controls::kAsTheyAre,
       R"({"n\u0007":"red\u001b[31m!","c":"a\tb\r)"
       "\xc2\x9b\x7f\xe4\xb8\xad"
       R"(\r\n2"})"
       "\n"},
      // Names padded and the record ruled to the widths as shown; a carriage return before a
      // line feed ends the line, as in the table.
      {Format::kVertical, text::Controls::kVisible,
       "-[ RECORD 1 ]-------------\n"
       "n\\x07 | red\\x1B[31m!\n"
       "c     | a\\tb\\r\\u009B\\x7F\xe4\xb8\xad\n"
       "      | 2\n"},
      {Format::kVertical, text::Controls::kAsTheyAre,
       "-[ RECORD 1 ]\n"
       "n\a | red\x1b[31m!\n"
       "c | a\tb\r\xc2\x9b\x7f\xe4\xb8\xad\n"
       "  | 2\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.format) * 2 + static_cast<int>(c.controls));
    EXPECT_EQ(written(c.format, batches, c.controls), c.expected);
  }
}

// A vertical name is written on its line as it is: a carriage return before a line feed shows
// there, unlike in a value, where both end a line.
TEST(ResultWriterTest, VerticalNamesShowEveryCarriageReturn) {
  EXPECT_EQ(written(Format::kVertical, {data_set({"a\r\nb"}, {{text("x\r\ny")}})},
                    text::Controls::kVisible),
            "-[ RECORD 1 ]\n"
            "a\\r\nb | x\n"
            "     | y\n");
}

TEST(ResultWriterTest, ProtocolBatchCellsAreTheirTableTexts) {
  common::DataSetMsg data;
  data.add_header("v");
  data.add_header("p");
  auto* row = data.add_row();
  row->add_value()->mutable_valuevid()->set_id_int(4);
  // Sets the label on the value added just before; another add_value would start a new cell.
  row->mutable_value(0)->mutable_valuevid()->set_label("city");
  // The path has a start vertex without a label and no steps, so its text has a single vertex line
  // that ends in an empty label.
  row->add_value()->mutable_valuepath()->mutable_src_vid()->set_id_int(1);
  const std::string bytes = data.SerializeAsString();
  protocol::DataSetView view;
  view.add(bytes);
  MemoryStream stream;
  // Both cells need CSV quotes: the first holds a comma, the second line breaks as well. The
  // temporary writer is gone before the stream is read.
  EXPECT_FALSE(make_result_writer(Format::kCsv, stream.get())->write_batch(ProtocolBatch(view)));
  EXPECT_EQ(stream.text(),
            "v,p\n\"id: 4, label: city\",\"Path: [\n    Vertex id: 1, label: \n]\"\n");
}

}  // namespace
}  // namespace zembrova::output

namespace zembrova::output {
namespace {

// Ten vertices with a property of 1,000 bytes each, in graphs bounded by their elements or by
// their bytes: one line on the messages' stream names the bound that was reached.
TEST(ResultWriterTest, GraphWritersSayWhichBoundTheGraphReached) {
  value::DataSet data{{"v"}, {}};
  for (std::int64_t id = 0; id < 10; ++id) {
    value::VertexKey key;
    key.id = id;
    key.type_id = 3;
    data.rows.push_back(
        {{Value::make<ValueKind::Vertex>(value::Vertex{key, {text(std::string(1000, 'x'))}})}, 0});
  }
  const value::LabelMap labels = {{3, "person"}};
  const struct {
    GraphBounds bounds;
    const char* bound;
  } cases[] = {{{.elements = 2}, "2 nodes and edges"}, {{.bytes = 4096}, "4 KiB"}};
  for (const Format format : {Format::kDot, Format::kGraphml}) {
    for (const auto& c : cases) {
      MemoryStream out;
      MemoryStream messages;
      const std::unique_ptr<ResultWriter> writer =
          make_result_writer(format, out.get(), text::Controls::kAsTheyAre,
                             {.messages = messages.get(), .bounds = c.bounds});
      for (int batch = 0; batch < 2; ++batch) {
        EXPECT_FALSE(writer->write_batch(RecordBatch(data, labels)));
      }
      EXPECT_FALSE(writer->finish());
      std::fflush(messages.get());
      EXPECT_EQ(messages.text(), std::string("graph output: the graph reached its bound of ") +
                                     c.bound + "; the elements beyond it are left out\n")
          << c.bound;
    }
  }
}

}  // namespace
}  // namespace zembrova::output
