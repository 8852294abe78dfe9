// The output formats end to end: csv, tsv, jsonl and vertical for both result forms, what goes to
// standard output and to standard error, and the output settings themselves.

#include <gtest/gtest.h>

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "e2e/session_harness.h"

namespace zembrova::testing {
namespace {

using nlohmann::json;

// "q" answers in protobuf form, "m" carries the same values in MessagePack form; each has two
// batches. "k" has further MessagePack kinds under a repeated column name.
constexpr std::string_view kScenario = R"({"statements": [
  {"statement": "q", "batches": [
    {"state": 1, "result": {"header": ["s", "n", "x", "e"], "row": [
      {"value": [{"ValueStr": {"$text": "a,b \"q\""}}, {"ValueU64": "18446744073709551615"},
                 {"ValueDouble": 0.5},
                 {"ValueVertex": {"vid": {"id_int": 1, "label": "person"},
                                  "properties": [{"ValueStr": {"$text": "Ann"}}]}}]},
      {"value": [{"ValueStr": {"$hex": "e4b8ad09ff0a"}}, {"ValueI64": "-9007199254740993"},
                 {"ValueFloat": "NaN"},
                 {"ValueEdge": {"eid": {"src_vid": {"id_int": 1, "label": "person"},
                                        "dst_vid": {"id_int": 2, "label": "person"},
                                        "label": "knows"}}}]}]}},
    {"state": 3, "result": {"header": ["s", "n", "x", "e"], "row": [
      {"value": [{"ValueStr": ""}, {"ValueI32": 7}, {"ValueDouble": 2.5},
                 {"ValuePath": {"src_vid": {"id_int": 1, "label": "person"},
                                "sub_paths": [{"eid": {"src_vid": {"id_int": 1, "label": "person"},
                                                       "dst_vid": {"id_int": 2, "label": "person"},
                                                       "label": "knows"},
                                               "dst_vid": {"id_int": 2, "label": "person"}}]}}]}
    ]}}]},
  {"statement": "m", "batches": [
    {"state": 1, "data": [["s", "n", "x", "e"], [
      [[{"String": "a,b \"q\""}, {"UInt64": 18446744073709551615}, {"Double": 0.5},
        {"Vertex": [[{"IntId": 1}, 8, 0, 3], [{"String": "Ann"}]]}], 0],
      [[{"Blob": {"Inline": [228, 184, 173, 9, 255, 10]}}, {"Int64": -9007199254740993},
        {"Float": {"$hex": "ca7fc00000"}},
        {"Edge": [[[{"IntId": 1}, 8, 0, 3], [{"IntId": 2}, 8, 0, 3], 4, 1, 0], []]}], 0],
      [[{"Vector": [{"UInt32": 3}, {"UInt32": 4}]},
        {"Vector": [{"String": "person"}, {"String": "knows"}]}], 0]]]},
    {"state": 3, "data": [["s", "n", "x", "e"], [
      [[{"String": ""}, {"Int32": 7}, {"Double": 2.5},
        {"Path": [[{"IntId": 1}, 8, 0, 3],
                  [[[[{"IntId": 1}, 8, 0, 3], [{"IntId": 2}, 8, 0, 3], 4, 1, 0],
                    [{"IntId": 2}, 8, 0, 3]]]]}], 0]]]}]},
  {"pattern": "k;?", "batches": [
    {"state": 3, "data": [["t", "t", "d", "u", "j", "a", "v"], [
      [[{"Timestamp": 1700000000123}, {"Text": "x\"y"}, {"BigDecimal": "12345678901234567890.5"},
        {"Uuid": {"$bin": "00112233445566778899aabbccddeeff"}}, {"Json": "{\"b\": [1, 2.5], \"a\": null}"},
        {"ArrayInt64": [[9223372036854775807]]}, {"VertexKey": [{"IntId": 5}, 8, 0, 9]}], 0],
      [[{"Vector": []}, {"Vector": []}], 0]]]}]}
]})";

// The rows of "q" and "m" in each format; the forms differ only in the word an edge's rank goes
// by in its table text, written here as "{rank}".
struct FormatCase {
  // Passed as the value of ZEMBROVA_OUTPUT_FORMAT, and compared with "vertical" to decide which
  // stream the status lines are expected on.
  std::string name;
  // Holds the header line, where the format has one, and the first two rows. Still a template:
  // pass it through rows_of before comparing it with output.
  std::string first_batch;
  // Holds the third row alone. A csv or tsv header is not repeated for a later batch, so none
  // stands here.
  std::string second_batch;
};

// Both result forms are checked against these same texts, so a change here alters the expectation
// for "q" and "m" together. The first string cell of row two arrives as the bytes e4 b8 ad 09 ff
// 0a: one three-byte character, a tab, a byte that is not valid UTF-8 and is shown as ef bf bd,
// and a newline.
const std::vector<FormatCase>& format_cases() {
  // Record headings ruled to the widest lines of the batches: 107 and 95 columns.
  static const std::string kRule1To107 = "-[ RECORD 1 ]" + std::string(94, '-');
  // The same width as record 1, because both are in the first batch. The edge line of record 2
  // sets it: with "rank" that line is 107 columns, and the heading's 13 characters plus 94 dashes
  // match it.
  static const std::string kRule2To107 = "-[ RECORD 2 ]" + std::string(94, '-');
  // The second batch is measured by itself, while the record number runs on from the first. Its
  // widest line is the path's edge line with 95 columns, so 13 + 82.
  static const std::string kRule3To95 = "-[ RECORD 3 ]" + std::string(82, '-');
  // The same cells show how each format protects its separators. csv quotes a field that holds a
  // comma, quote or newline and doubles the inner quotes; tsv writes tab and newline as backslash
  // escapes, so a row stays on one line. jsonl has no number for NaN and uses a string. vertical
  // continues a multi-line cell under a blank name, and the newline that ends a cell adds no
  // further line.
  static const std::vector<FormatCase> cases = {
      {"csv",
       "s,n,x,e\n"
       "\"a,b \"\"q\"\"\",18446744073709551615,0.5,\"vid: [id: 1, label: person], properties: "
       "[Ann]\"\n"
       "\"\xe4\xb8\xad\t\xef\xbf\xbd\n\",-9007199254740993,NaN,\"eid: [src: [id: 1, label: "
       "person], "
       "dest: [id: 2, label: person], label: knows, {rank}: 0], properties: []\"\n",
       ",7,2.5,\"Path: [\n    Vertex id: 1, label: person\n->  Edge   src: [id: 1, label: person], "
       "dest: [id: 2, label: person], label: knows, {rank}: 0\n->  Vertex id: 2, label: "
       "person\n]\"\n"},
      {"tsv",
       "s\tn\tx\te\n"
       "a,b \"q\"\t18446744073709551615\t0.5\tvid: [id: 1, label: person], properties: [Ann]\n"
       "\xe4\xb8\xad\\t\xef\xbf\xbd\\n\t-9007199254740993\tNaN\teid: [src: [id: 1, label: person], "
       "dest: [id: 2, label: person], label: knows, {rank}: 0], properties: []\n",
       "\t7\t2.5\tPath: [\\n    Vertex id: 1, label: person\\n->  Edge   src: [id: 1, label: "
       "person], dest: [id: 2, label: person], label: knows, {rank}: 0\\n->  Vertex id: 2, label: "
       "person\\n]\n"},
      {"jsonl",
       R"({"s":"a,b \"q\"","n":18446744073709551615,"x":0.5,"e":{"vid":{"id":1,"label":"person"},)"
       R"("properties":["Ann"]}})"
       "\n{\"s\":\"\xe4\xb8\xad\\t\xef\xbf\xbd\\n\","
       R"("n":-9007199254740993,"x":"NaN","e":{"eid":{"src":{"id":1,"label":"person"},)"
       R"("dst":{"id":2,"label":"person"},"label":"knows","rank":0},"properties":[]}})"
       "\n",
       R"({"s":"","n":7,"x":2.5,"e":{"start":{"id":1,"label":"person"},"steps":[{"edge":)"
       R"({"src":{"id":1,"label":"person"},"dst":{"id":2,"label":"person"},"label":"knows",)"
       R"("rank":0},"vertex":{"id":2,"label":"person"}}]}})"
       "\n"},
      // Records are ruled to the widest line of their batch; "{-}" stands for the one dash more
      // that the longer rank word adds.
      {"vertical",
       kRule1To107 +
           "{-}\n"
           "s | a,b \"q\"\n"
           "n | 18446744073709551615\n"
           "x | 0.5\n"
           "e | vid: [id: 1, label: person], properties: [Ann]\n" +
           kRule2To107 +
           "{-}\n"
           "s | \xe4\xb8\xad\t\xef\xbf\xbd\n"
           "n | -9007199254740993\n"
           "x | NaN\n"
           "e | eid: [src: [id: 1, label: person], dest: [id: 2, label: person], label: knows, "
           "{rank}: 0], properties: []\n",
       kRule3To95 + "{-}\n"
                    "s |\n"
                    "n | 7\n"
                    "x | 2.5\n"
                    "e | Path: [\n"
                    "  |     Vertex id: 1, label: person\n"
                    "  | ->  Edge   src: [id: 1, label: person], dest: [id: 2, label: person], "
                    "label: knows, "
                    "{rank}: 0\n"
                    "  | ->  Vertex id: 2, label: person\n"
                    "  | ]\n"},
  };
  return cases;
}

// The pattern must not be empty, since an empty one is found at every position and the loop would
// not reach its end.
std::string replace_all(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
    text.replace(at, from.size(), to);
    // The search goes on behind the inserted text, so a replacement is not itself searched again.
    // With an empty replacement the position stays, and the text that moved up is searched next.
    at += to.size();
  }
  return text;
}

// The batch's rows as the protobuf form ("q") or the MessagePack form ("m") shows them.
std::string rows_of(std::string batch, bool message_pack) {
  // The jsonl text spells its key "rank" without braces, because that key is the same in both
  // forms; only the table text of an edge changes here.
  batch = replace_all(std::move(batch), "{rank}", message_pack ? "_rank" : "rank");
  // "_rank" makes the widest line one column longer, 108 instead of 107 and 96 instead of 95, so
  // the MessagePack rule needs one more dash. Texts without the mark come back unchanged.
  return replace_all(std::move(batch), "{-}", message_pack ? "-" : "");
}

ProcessResult run_with_format(const StandinServer& server, const std::string& format,
                              const std::vector<std::string>& args) {
  // An empty working directory, so that no config/client_config.toml found there can add settings
  // to the run. It has to outlive run_process.
  const TempDir dir;
  ProcessOptions options;
  options.working_directory = dir.path().string();
  options.env = {{"ZEMBROVA_OUTPUT_FORMAT", format}};
  // The login options come first and the caller's arguments follow, so a test passes only what it
  // wants to run.
  std::vector<std::string> all = {"-u", "root", "-p", "pw", "-e", server.endpoint()};
  all.insert(all.end(), args.begin(), args.end());
  return run_process(ZEMBROVA_CLIENT_BINARY, all, options);
}

// The unknown third statement checks that a failure leaves the output of the earlier statements
// intact while the run still exits with 1.
TEST(OutputFormatTest, EachFormatOfBothResultForms) {
  const StandinServer server(kScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  // Builds the status lines of one statement around its rows. Called with empty row texts it gives
  // what is left on standard error when the rows go to standard output.
  const auto statement_lines = [](std::string_view name, const std::string& first,
                                  const std::string& second) {
    return "start executing statement: " + std::string(name) + "\n" + first +
           "batch@0 rows:2 spends: Nms\n" + second +
           "total rows 3 spends: Nms\nSystemTime { tv_sec: S, tv_nsec: NS }\n\n";
  };
  // The failure is reported twice: here among the status lines, which follow the format's stream,
  // and once more as final_error, which is on standard error in every format.
  const std::string failure =
      "start executing statement: nothing\n"
      "error: unknown statement: nothing\n";
  for (const FormatCase& c : format_cases()) {
    SCOPED_TRACE(c.name);
    const ProcessResult run = run_with_format(server, c.name, {"-q", "q;m;nothing"});
    const std::string q1 = rows_of(c.first_batch, false), q2 = rows_of(c.second_batch, false);
    // The MessagePack texts come from the same templates, so a difference other than the rank word
    // and its extra dash fails the test.
    const std::string m1 = rows_of(c.first_batch, true), m2 = rows_of(c.second_batch, true);
    EXPECT_EQ(run.exit_code, 1) << run.describe();
    const std::string final_error =
        "Error: GrpcStatusError(\"Code = 3, message = unknown statement: nothing\")\n";
    if (c.name == "vertical") {
      // A format for people: everything stays on standard output.
      EXPECT_EQ(mask_variable(run.out), welcome_lines(server) + statement_lines("q", q1, q2) +
                                            statement_lines("m", m1, m2) + failure);
      EXPECT_EQ(run.err, final_error);
      continue;
    }
    // Standard output holds the rows only, a header line (csv, tsv) per statement.
    EXPECT_EQ(run.out, q1 + q2 + m1 + m2);
    // Standard output is compared unmasked above because the rows hold no times; these status
    // lines do and need the mask.
    EXPECT_EQ(mask_variable(run.err), welcome_lines(server) + statement_lines("q", "", "") +
                                          statement_lines("m", "", "") + failure + final_error);
  }
}

// A CSV reader after RFC 4180: records of fields, quoted fields with doubled quotes.
std::vector<std::vector<std::string>> read_csv(std::string_view text) {
  // A small state machine: a comma or newline ends a field only outside quotes. For example "a,b
  // ""q""" opens quoting, keeps the comma, turns each doubled quote into one and closes at the
  // last, giving a,b "q".
  std::vector<std::vector<std::string>> records;
  std::vector<std::string> record;
  std::string field;
  bool quoted = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (quoted) {
      // The doubled quote has to be tested before the single one, or its first half would close
      // the field. The length check keeps the look-ahead inside the text when a quote is the last
      // character.
      if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
        field += '"';
        // Skips the second quote of the pair, which would otherwise be read as the closing one.
        ++i;
      } else if (c == '"') {
        quoted = false;
      } else {
        field += c;
      }
    } else if (c == '"') {
      quoted = true;
    } else if (c == ',' || c == '\n') {
      // An empty field is stored too, so a line that starts with a comma yields "" as its first
      // cell.
      record.push_back(std::move(field));
      // A moved-from string has an unspecified value, so it is cleared before the next field is
      // collected.
      field.clear();
      // The comma operator puts both steps under the condition: the record is stored and emptied
      // at a newline only, not at each comma.
      if (c == '\n') records.push_back(std::move(record)), record.clear();
    } else {
      field += c;
    }
  }
  // A record is stored only when its newline is read. Text behind the last newline is dropped, so
  // output without a final newline fails the comparison by a missing record.
  return records;
}

TEST(OutputFormatTest, CsvReadsBackAsTheTableCells) {
  const StandinServer server(kScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult run = run_with_format(server, "csv", {"-q", "q"});
  ASSERT_EQ(run.exit_code, 0) << run.describe();
  const std::string edge =
      "src: [id: 1, label: person], dest: [id: 2, label: person], label: knows, rank: 0";
  // These are the cells before csv quoting, with real tabs, newlines and single quotes. If the
  // quoting were ambiguous, the reader would split or join cells and the tables would differ.
  const std::vector<std::vector<std::string>> expected = {
      {"s", "n", "x", "e"},
      {"a,b \"q\"", "18446744073709551615", "0.5",
       "vid: [id: 1, label: person], properties: [Ann]"},
      {"\xe4\xb8\xad\t\xef\xbf\xbd\n", "-9007199254740993", "NaN",
       "eid: [" + edge + "], properties: []"},
      {"", "7", "2.5",
       "Path: [\n    Vertex id: 1, label: person\n->  Edge   " + edge +
           "\n->  Vertex id: 2, label: person\n]"},
  };
  EXPECT_EQ(read_csv(run.out), expected);
}

TEST(OutputFormatTest, JsonLinesParseToTheSameValuesInBothForms) {
  const StandinServer server(kScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult run = run_with_format(server, "jsonl", {"-q", "q;m;k"});
  ASSERT_EQ(run.exit_code, 0) << run.describe();
  std::vector<json> rows;
  std::size_t start = 0;
  // Each newline ends one document, and parse throws if a row were spread over several lines. This
  // relies on newlines inside strings being escaped.
  for (std::size_t end; (end = run.out.find('\n', start)) != std::string::npos; start = end + 1) {
    rows.push_back(json::parse(run.out.substr(start, end - start)));
  }
  // Three rows each from "q" and "m" and one from "k". The closing pair of vectors in a
  // MessagePack batch is not a row, as this count shows.
  ASSERT_EQ(rows.size(), 7u) << run.out;
  // Rows 0 to 2 are from "q" and 3 to 5 from "m", so i and i + 3 are the same row in the two
  // forms.
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(rows[i], rows[i + 3]) << i;
  // Integers keep every digit beyond 2^53.
  EXPECT_EQ(rows[0]["n"].get<std::uint64_t>(), 18446744073709551615u);
  // This is -(2^53 + 1), which a double would round to -9007199254740992.
  EXPECT_EQ(rows[1]["n"].get<std::int64_t>(), -9007199254740993);
  EXPECT_EQ(rows[1]["e"]["eid"]["dst"]["id"], 2);
  // The second column "t" becomes "t_2", since a repeated key would lose one of the values. The
  // timestamp counts milliseconds, so 1700000000123 ends in .123. The Json cell is embedded as an
  // object, not as a quoted string. The batch's closing vectors are empty, so the vertex gets a
  // null label where "m" shows a name.
  EXPECT_EQ(rows[6], json::parse(R"({"t": "2023-11-14 22:13:20.123", "t_2": "x\"y",
      "d": "12345678901234567890.5", "u": "00112233-4455-6677-8899-aabbccddeeff",
      "j": {"b": [1, 2.5], "a": null}, "a": [9223372036854775807],
      "v": {"id": 5, "label": null}})"));
  // Comparing json values converts an integer to double when the other side is a double, so a
  // rounded number could still pass above. The typed read checks the digits.
  EXPECT_EQ(rows[6]["a"][0].get<std::int64_t>(), 9223372036854775807);
}

// In jsonl a JSON cell's numbers keep the digits they arrived with, wherever the document's
// double would lose them; csv shows the cell's table text. A number beyond a double's range
// still fails the statement.
TEST(OutputFormatTest, JsonCellsKeepTheirNumbersInJsonLines) {
  // The cell of "j" repeats the key "a", has a line break between members and uses number
  // spellings that a double does not preserve. "o" differs in having a number too large for a
  // double.
  const StandinServer server(
      R"({"statements": [
    {"statement": "j", "batches": [{"state": 3, "data": [["j"], [[[{"Json":
      "{\"big\": 12345678901234567890123, \"n\": [1.50, -0, 1E2, -5, -1e-400],\n \"a\": 0.5,)"
      R"( \"d\": 0.1000000000000000000000000000000001, \"a\": 18446744073709551616}"
    }], 0], [[{"Vector": []}, {"Vector": []}], 0]]]}]},
    {"statement": "o", "batches": [{"state": 3, "data": [["j"], [[[{"Json": "[1, 1e400]"}], 0],
      [[{"Vector": []}, {"Vector": []}], 0]]]}]}
  ]})");
  ASSERT_TRUE(server.ok()) << server.failure();

  const ProcessResult jsonl = run_with_format(server, "jsonl", {"-q", "j"});
  ASSERT_EQ(jsonl.exit_code, 0) << jsonl.describe();
  // The number texts are unchanged, down to 1.50 and -0, while the white space is gone. The
  // repeated key "a" keeps the place of its first use and the value of its last, so it stands
  // before "d".
  EXPECT_EQ(jsonl.out, R"({"j":{"big":12345678901234567890123,"n":[1.50,-0,1E2,-5,-1e-400],)"
                       R"("a":18446744073709551616,"d":0.1000000000000000000000000000000001}})"
                       "\n");
  const ProcessResult csv = run_with_format(server, "csv", {"-q", "j"});
  ASSERT_EQ(csv.exit_code, 0) << csv.describe();
  // Here the numbers have gone through integers and doubles: 1E2 becomes 100.0, -0 becomes 0, and
  // -1e-400 is too small for a double and ends as -0.0. The inner quotes are doubled because the
  // cell is one csv field.
  EXPECT_EQ(csv.out, R"(j)"
                     "\n"
                     R"("{""big"":1.2345678901234568e+22,""n"":[1.5,0,100.0,-5,-0.0],)"
                     R"(""a"":1.8446744073709552e+19,""d"":0.1}")"
                     "\n");

  const ProcessResult overflow = run_with_format(server, "jsonl", {"-q", "o"});
  EXPECT_EQ(overflow.exit_code, 1) << overflow.describe();
  // The statement fails before a row is written, so a reader of standard output gets no partial
  // line.
  EXPECT_EQ(overflow.out, "");
  const std::string error =
      "invalid MessagePack result: invalid JSON text: [json.exception.out_of_range.406] number "
      "overflow parsing '1e400' at byte 13";
  // Compared without a mask: a statement that fails prints no times, and the endpoint is known.
  EXPECT_EQ(overflow.err, "connect to db http://" + server.endpoint() +
                              "\nWelcome to Zembrova\nCurrent Graph is: None\n"
                              "start executing statement: o\nerror: DECODE_FAIL: " +
                              error + ".\nError: DecodeFail(\"" + error + "\")\n");
}

TEST(OutputFormatTest, TableSettingAndEmptyVariableKeepTheDefaultOutput) {
  const StandinServer server(kScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const ProcessResult plain = run_console_on(server, {"-q", "q;m"});
  ASSERT_EQ(plain.exit_code, 0) << plain.describe();
  // Makes sure that the reference run really shows a table; otherwise the comparisons below could
  // agree on some other output.
  EXPECT_NE(plain.out.find("| a,b \"q\""), std::string::npos) << plain.out;
  // An empty variable counts as no choice and gives the table as well. Both sides are masked
  // because two runs take different times.
  for (const std::string setting : {"table", ""}) {
    const ProcessResult run = run_with_format(server, setting, {"-q", "q;m"});
    EXPECT_EQ(mask_variable(run.out), mask_variable(plain.out)) << setting;
    // With the table format the status lines stay on standard output together with the rows.
    EXPECT_EQ(run.err, "");
  }
}

TEST(OutputFormatTest, SettingsFromTheFileAndTheEnvironment) {
  const StandinServer server(kScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const std::string accepted =
      "(accepted values: table, csv, tsv, jsonl, vertical, dot, graphml, boxart)\n";
  struct Case {
    std::string file_setting;  // a line of the configuration file
    // nullopt is for the cases in which the key in the file has to decide.
    std::optional<std::string> variable;
    // Only the start of the output, the header line, which is enough to tell the formats apart.
    std::string out;
    // Compared only for the cases that fail.
    std::string err;
    int exit_code;
  };
  // The message names the source of the bad value, the variable or the key, and repeats the value
  // in the user's own spelling. A value that is not a string, such as 3, is refused in the same
  // way and quoted as text.
  const std::vector<Case> cases = {
      {"", "xml", "", "invalid ZEMBROVA_OUTPUT_FORMAT \"xml\" " + accepted, 1},
      {"output_format = \"JSON\"", std::nullopt, "", "invalid output_format \"JSON\" " + accepted,
       1},
      {"output_format = 3", std::nullopt, "", "invalid output_format \"3\" " + accepted, 1},
      // The variable wins over the key, whatever the key holds.
      {"output_format = \"nope\"", "tsv", "t\tt\td\tu\tj\ta\tv\n", "", 0},
      {"output_format = \"csv\"", std::nullopt, "t,t,d,u,j,a,v\n", "", 0},
      // Names in any case.
      {"", "CSV", "t,t,d,u,j,a,v\n", "", 0},
      {"output_format = \"Tsv\"", std::nullopt, "t\tt\td\tu\tj\ta\tv\n", "", 0},
      {"", "Xml", "", "invalid ZEMBROVA_OUTPUT_FORMAT \"Xml\" " + accepted, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file_setting);
    const TempDir dir;
    // An empty setting leaves just a blank line. The login comes from this file too, so the
    // command line below carries only the statement.
    dir.write_file("config/client_config.toml",
                   "user = \"root\"\npassword = \"pw\"\nendpoint = \"" + server.endpoint() +
                       "\"\nbatch_size = 10\n" + c.file_setting + "\n");
    ProcessOptions options;
    options.working_directory = dir.path().string();
    options.env = {{"ZEMBROVA_OUTPUT_FORMAT", c.variable}};
    const ProcessResult run = run_process(ZEMBROVA_CLIENT_BINARY, {"-q", "k"}, options);
    EXPECT_EQ(run.exit_code, c.exit_code) << run.describe();
    // For a failing case the expected start is empty and this holds for any output, which is why
    // the whole output is checked below.
    EXPECT_EQ(run.out.substr(0, c.out.size()), c.out);
    if (c.exit_code != 0) {
      EXPECT_EQ(run.out, "");
      EXPECT_EQ(run.err, c.err);
    }
  }
  // A bad setting stops the run before any connection.
  const auto runs =
      std::count_if(cases.begin(), cases.end(), [](const Case& c) { return c.exit_code == 0; });
  // The server is shared by the cases, so its count covers them all: four of the eight settings
  // are accepted and each of those logs in once.
  EXPECT_EQ(server.requests("Login").size(), static_cast<std::size_t>(runs));
}

TEST(OutputFormatTest, InteractivePromptsAndMessagesGoToStandardError) {
  const StandinServer server(kScenario);
  ASSERT_TRUE(server.ok()) << server.failure();
  const TempDir home;
  ProcessOptions options;
  options.working_directory = home.path().string();
  // HOME points to the temporary directory because the console keeps its history file there.
  options.env = {{"ZEMBROVA_OUTPUT_FORMAT", "csv"}, {"HOME", home.path().string()}};
  options.stdin_text = "k;\nquit\n";
  const ProcessResult run = run_process(
      ZEMBROVA_CLIENT_BINARY, {"-u", "root", "-p", "pw", "-e", server.endpoint()}, options);
  EXPECT_EQ(run.exit_code, 0) << run.describe();
  EXPECT_EQ(run.out.substr(0, run.out.find('\n')), "t,t,d,u,j,a,v");
  // The header and one row. No cell of "k" holds a newline, so counting newlines counts lines.
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
  // The input is not a terminal and is not echoed, so each prompt runs straight into the next
  // message. The statement keeps its semicolon, which the scenario's pattern "k;?" allows for.
  EXPECT_EQ(mask_variable(run.err), welcome_lines(server) +
                                        "root@zembrova [1]> start executing statement: k;\n"
                                        "total rows 1 spends: Nms\n"
                                        "SystemTime { tv_sec: S, tv_nsec: NS }\n\n"
                                        "root@zembrova [1]> bye, \"root\"!\n");
}

TEST(OutputFormatTest, ConfigurationMessageLeavesStandardOutputToData) {
  // The directory has no configuration file and the arguments give no endpoint, so the run ends
  // with the hint and exit code 0. No server is needed.
  const TempDir dir;
  ProcessOptions options;
  options.working_directory = dir.path().string();
  options.env = {{"ZEMBROVA_OUTPUT_FORMAT", "jsonl"}};
  const ProcessResult run = run_process(ZEMBROVA_CLIENT_BINARY, {"-q", "q"}, options);
  EXPECT_EQ(run.exit_code, 0) << run.describe();
  // A program reading the jsonl output sees an empty stream here, not a line that it cannot parse.
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err,
            "Please config parameters in config/client_config.toml, or type -h for command line "
            "options\n");
}

}  // namespace
}  // namespace zembrova::testing
