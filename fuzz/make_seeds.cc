// Writes the seed corpora of the fuzz targets, and the dictionary of the MessagePack target:
//   fuzz_make_seeds FUZZ_DIRECTORY
// fills FUZZ_DIRECTORY/seeds/TARGET/ and writes FUZZ_DIRECTORY/dict/rmp_result.dict. Every seed
// is a valid input of its target, chosen so that each kind of value, record, configuration key,
// history line, statement and option appears at least once. The output is committed; run this
// again after the value model or the protocol changes.
#include <google/protobuf/descriptor.h>
#include <google/protobuf/reflection.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "common.pb.h"
#include "protocol/decode.h"
#include "query.pb.h"
#include "support/rmp_writer.h"
#include "support/value_messages.h"
#include "value/decimal.h"
#include "value/json_value.h"

namespace {

namespace fs = std::filesystem;
using google::protobuf::FieldDescriptor;
using google::protobuf::Message;
using namespace zembrova::value;

// main sets this before it calls any seed function; write and the dictionary code in rmp_seeds
// build their paths on it.
fs::path output;

// Folders are made on demand and an existing file of the same name is replaced, while files no
// longer named here stay on disk. Binary mode keeps the newline and CR bytes of a seed as given. A
// plain C string passed as bytes ends at its first NUL, so seeds that hold NUL bytes must arrive
// as a std::string.
void write(const std::string& target, const std::string& name, const std::string& bytes) {
  const fs::path folder = output / "seeds" / target;
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

// Since this does not return, callers go on to use the checked value without an else. Seeds
// written before the failure remain on disk.
[[noreturn]] void broken(const std::string& what) {
  std::fprintf(stderr, "fuzz_make_seeds: %s\n", what.c_str());
  std::exit(1);
}

// Sets every field of m to a sample value (repeated fields get two, a oneof its first variant),
// with nested messages filled `depth` levels down.
void fill(Message& m, int depth);

// Works through reflection, so a field added to a message gets a sample without a change here. It
// calls fill for nested messages, and fill calls it back with one level less.
void set_sample(Message& m, const FieldDescriptor* f, int depth) {
  const auto& r = *m.GetReflection();
  const bool many = f->is_repeated();
  for (int copy = 0; copy < (many ? 2 : 1); ++copy) {
    switch (f->cpp_type()) {
      case FieldDescriptor::CPPTYPE_INT32:
        // Elements of a repeated field differ where the copy number is used: here -7 and then -8,
        // so a swapped order would show.
        many ? r.AddInt32(&m, f, -7 - copy) : r.SetInt32(&m, f, -7);
        break;
      case FieldDescriptor::CPPTYPE_INT64:
        many ? r.AddInt64(&m, f, -1234567890123) : r.SetInt64(&m, f, -1234567890123);
        break;
      case FieldDescriptor::CPPTYPE_UINT32:
        many ? r.AddUInt32(&m, f, 7 + copy) : r.SetUInt32(&m, f, 7);
        break;
      case FieldDescriptor::CPPTYPE_UINT64:
        // 2 to the power 40 does not fit in 32 bits, so a decoder that narrows the field would
        // change it.
        many ? r.AddUInt64(&m, f, std::uint64_t{1} << 40) : r.SetUInt64(&m, f, 1ull << 40);
        break;
      case FieldDescriptor::CPPTYPE_DOUBLE:
        many ? r.AddDouble(&m, f, 2.5) : r.SetDouble(&m, f, -2.5e-3);
        break;
      case FieldDescriptor::CPPTYPE_FLOAT:
        many ? r.AddFloat(&m, f, 1.25f) : r.SetFloat(&m, f, 1.25e10f);
        break;
      case FieldDescriptor::CPPTYPE_BOOL:
        many ? r.AddBool(&m, f, copy == 0) : r.SetBool(&m, f, true);
        break;
      case FieldDescriptor::CPPTYPE_ENUM:
        // The 1 is the number of an enum value, not its position in the declaration.
        many ? r.AddEnumValue(&m, f, 1) : r.SetEnumValue(&m, f, 1);
        break;
      case FieldDescriptor::CPPTYPE_STRING: {
        // Protobuf reports string and bytes fields under one C++ type, so the declared type
        // decides. A string field must hold valid UTF-8; the bytes sample ends in 0xff, which
        // UTF-8 does not allow.
        const std::string sample =
            f->type() == FieldDescriptor::TYPE_BYTES ? "b\x01\xff" : "s\xc3\xa9";
        many ? r.AddString(&m, f, sample) : r.SetString(&m, f, sample);
        break;
      }
      case FieldDescriptor::CPPTYPE_MESSAGE:
        // At depth 0 a message field stays unset and a repeated one stays empty. This ends the
        // recursion for message types that contain themselves.
        if (depth > 0) fill(many ? *r.AddMessage(&m, f) : *r.MutableMessage(&m, f), depth - 1);
        break;
    }
  }
}

void fill(Message& m, int depth) {
  const auto& d = *m.GetDescriptor();
  for (int i = 0; i < d.field_count(); ++i) {
    const FieldDescriptor* f = d.field(i);
    const auto* oneof = f->real_containing_oneof();
    // Setting a second member of a oneof clears the first, so later members are skipped.
    // real_containing_oneof ignores the synthetic oneof that protobuf makes for a proto3 optional
    // field, so optional fields are still filled.
    if (oneof != nullptr && oneof->field(0) != f) continue;
    set_sample(m, f, depth);
  }
}

// The bytes of a response, checked to decode.
std::string checked(const query::ClientResponse& response) {
  // Success of the decoder is what counts here; the decoded message is not compared with the
  // original, unlike in encoded.
  std::string bytes = response.SerializeAsString();
  query::ClientResponse back;
  if (auto decoded = zembrova::protocol::decode_message(bytes, back); !decoded) {
    broken("a response does not decode: " + decoded.error());
  }
  return bytes;
}

// One response per variant of ValueMsg, each in a one-row result.
void response_seeds() {
  // The variants come from the descriptor, so a variant added to the oneof gets its own seed and a
  // column in the combined one.
  const auto& variants = *common::ValueMsg::descriptor()->FindOneofByName("object");
  query::ClientResponse all;
  all.set_state(2);
  all.set_transaction_id("t1");
  all.set_session_id("s1");
  for (int i = 0; i < variants.field_count(); ++i) {
    const FieldDescriptor* variant = variants.field(i);
    common::ValueMsg value;
    // set_sample is called on the variant itself because fill would set the first member of the
    // oneof each time.
    set_sample(value, variant, 3);
    query::ClientResponse one;
    one.set_state(1);
    auto* result = one.mutable_result();
    result->add_header(variant->name());
    *result->add_row()->add_value() = value;
    // The single-variant results carry one count for their one row; the combined result leaves
    // that field empty.
    result->add_count(1);
    write("response", variant->name(), checked(one));
    all.mutable_result()->add_header(variant->name());
    // The row is made in the first round; later rounds append to it, so column i and cell i belong
    // to the same variant.
    if (all.result().row_size() == 0) all.mutable_result()->add_row();
    *all.mutable_result()->mutable_row(0)->add_value() = value;
  }
  write("response", "all_variants", checked(all));
  // This response carries its content in the data bytes and leaves the result message unset, the
  // other form beside the seeds above.
  query::ClientResponse payload;
  payload.set_state(1);
  payload.set_data("\x92\x90\x90");
  write("response", "payload", checked(payload));
  // Zero bytes are a valid protobuf message with every field unset, so this seed needs no check.
  write("response", "empty", "");
}

// The bytes of a result, checked to decode back to it: a seed the decoder refuses would only
// explore error paths.
std::string encoded(const DataSet& data_set) {
  // The comparison also catches a writer and a decoder that disagree without an error, such as a
  // field dropped on one side. Kinds whose equality matters for a seed are therefore covered
  // before the file is written.
  std::string bytes = zembrova::fuzz::write_data_set(data_set);
  auto back = DataSet::new_from_rmp_msg(bytes);
  if (!back) broken("a written result does not decode: " + back.error().carried());
  if (!(*back == data_set)) broken("a written result decodes to another result");
  return bytes;
}

// Callers vary the id and the type; the two members between them stay fixed for integer ids.
VertexKey key(std::int64_t id, std::uint32_t type) { return {id, 8, 1, type}; }

// One end has an integer id and the other a boxed string, so each edge seed holds both forms of a
// vertex id.
EdgeKey edge_key() {
  VertexKey named{Box<std::string>("v\xc3\xa9"), 2, 0, 1};
  return {key(1, 0), named, 3, -1, 42};
}

// Nested messages are set three levels below the top one; message fields deeper than that stay
// unset.
template <typename M>
M filled() {
  M message;
  fill(message, 3);
  return message;
}

// One value of every kind of the value model, in kind order.
std::vector<Value> every_kind() {
  // Both steps reuse one edge key, whose ends are not the vertices of the steps. The value has to
  // survive encoding and decoding, not describe a real graph.
  const Path path{key(1, 0), {{edge_key(), key(2, 3)}, {edge_key(), key(3, 9)}}};
  const std::vector<Value> properties = {Value::make<ValueKind::Int64>(5),
                                         Value::make<ValueKind::String>("p")};
  UuidValue uuid;
  // The bytes run 0x00, 0x11, 0x22 up to 0xff (15 * 17 = 255), all different, so a changed byte
  // order is visible.
  for (int i = 0; i < 16; ++i) uuid.bytes[i] = static_cast<std::uint8_t>(i * 17);
  // The integers sit at or near the limits of their types: 4000000000, for instance, fits 32 bits
  // only when unsigned. A kind added to the value model needs an entry here by hand, whereas the
  // dictionary loop follows kValueKindCount.
  return {
      Value(),
      Value::make<ValueKind::Byte>(200),
      Value::make<ValueKind::Boolean>(true),
      Value::make<ValueKind::Int64>(INT64_MIN),
      Value::make<ValueKind::Int32>(-70000),
      Value::make<ValueKind::UInt64>(UINT64_MAX),
      Value::make<ValueKind::UInt32>(4000000000u),
      Value::make<ValueKind::Float>(1.5e-7f),
      Value::make<ValueKind::Double>(-1e300),
      Value::make<ValueKind::String>("text"),
      Value::make<ValueKind::Vector>(
          {Value::make<ValueKind::UInt32>(1), Value::make<ValueKind::Vector>({Value()})}),
      Value::make<ValueKind::VertexKey>(key(7, 3)),
      Value::make<ValueKind::Vertex>(Vertex{key(7, 0), properties}),
      Value::make<ValueKind::EdgeKey>(edge_key()),
      Value::make<ValueKind::Edge>(Edge{edge_key(), properties}),
      Value::make<ValueKind::Path>(path),
      Value::make<ValueKind::PathWithProperty>(PathWithProperty{path, properties}),
      Value::make<ValueKind::Text>("wide \xe4\xb8\xad and \xcc\x81 combining"),
      Value::make<ValueKind::Uuid>(uuid),
      Value::make<ValueKind::Blob>(InlineBlobValue{"\x00\xff"}),
      Value::make<ValueKind::Timestamp>(1700000000123),
      Value::make<ValueKind::Date>(0),
      Value::make<ValueKind::Time>(86399999),
      Value::make<ValueKind::DateTime>(32535215999999),
      Value::make<ValueKind::Json>(
          *JsonValue::parse(R"({"a":[1,-0.0025,"x\u00e9",null,true],"b":{}})")),
      Value::make<ValueKind::ArrayF32>({{1.5f, -0.0f}}),
      Value::make<ValueKind::ArrayInt32>({{INT32_MIN, 3}}),
      Value::make<ValueKind::ArrayInt64>({{INT64_MAX}}),
      Value::make<ValueKind::ArrayString>({{"a", ""}}),
      Value::make<ValueKind::GraphSchema>(filled<common::GraphMsg>()),
      Value::make<ValueKind::VertexSchema>(filled<common::VertexSchemaMsg>()),
      Value::make<ValueKind::EdgeSchema>(filled<common::EdgeSchemaMsg>()),
      Value::make<ValueKind::IndexSchema>(filled<common::IndexSchemaMsg>()),
      Value::make<ValueKind::VertexTypePair>(filled<common::VertexTypePairMsg>()),
      Value::make<ValueKind::BigDecimal>(*BigDecimalValue::parse("-12.50e-3")),
  };
}

// One result per kind (a column of it and the label row the console reads first), one with
// every kind in a row, a locator blob and an empty result.
void rmp_seeds() {
  // The inner vectors pair by position: 0 with "person", 3 with "knows". The sample keys use types
  // 0 and 3, but also 9 in the path, which has no entry, so named and unnamed types both occur.
  const Row labels{{Value::make<ValueKind::Vector>(
                        {Value::make<ValueKind::UInt32>(0), Value::make<ValueKind::UInt32>(3)}),
                    Value::make<ValueKind::Vector>({Value::make<ValueKind::String>("person"),
                                                    Value::make<ValueKind::String>("knows")})},
                   0};
  // The first row starts empty and gains one cell per kind in the loop, together with a column
  // name; the label row is already behind it.
  DataSet all{{}, {Row{}, labels}};
  for (const Value& v : every_kind()) {
    // The kind's name is both the column name and the file name, so two kinds with one name would
    // overwrite each other's seed.
    const std::string name = kind_name(v.kind());
    write("rmp_result", name, encoded(DataSet{{name}, {Row{{v}, 1}, labels}}));
    all.column_names.push_back(name);
    all.rows[0].data.push_back(v);
  }
  write("rmp_result", "all_kinds", encoded(all));
  // every_kind holds the inline form of a blob, so the locator form gets its own seed.
  write("rmp_result", "blob_locator",
        encoded(DataSet{{"b"}, {Row{{Value::make<ValueKind::Blob>(BlobLocator{99})}, 0}}}));
  write("rmp_result", "empty", encoded(DataSet{}));

  // Variant names as fixstr tokens help the fuzzer find the named spelling of unions.
  fs::create_directories(output / "dict");
  // Entries follow the libFuzzer dictionary syntax: a quoted string in which \xNN stands for one
  // byte. The doubled backslashes below put that escape into the file as text, not the byte
  // itself.
  std::ofstream dict(output / "dict" / "rmp_result.dict");
  dict << "# Generated by fuzz_make_seeds: MessagePack markers and the variant names.\n";
  for (const char* marker :
       {"\\xc0", "\\xc2", "\\xc3", "\\xc4", "\\xca", "\\xcb", "\\xcc", "\\xcd", "\\xce", "\\xcf",
        "\\xd0", "\\xd3", "\\xd9", "\\xdc", "\\xdd", "\\xde", "\\xdf", "\\x81", "\\x91", "\\x92"}) {
    dict << '"' << marker << "\"\n";
  }
  for (int kind = 0; kind < kValueKindCount; ++kind) {
    const std::string name = kind_name(static_cast<ValueKind>(kind));
    char header[8];
    // A fixstr marker is 0xa0 with the length in its low five bits, so a name may have at most 31
    // bytes. The escape takes four characters and a NUL, which the buffer holds.
    std::snprintf(header, sizeof header, "\\x%02x", 0xa0 | static_cast<unsigned>(name.size()));
    // The \x81 in front is the marker of a map with one entry, the shape in which a union names
    // its variant.
    dict << "\"\\x81" << header << name << "\"\n";
  }
  // These names go in without the map marker, so the fuzzer can put them at any key. "IntId" has 5
  // bytes and becomes \xa5IntId; "FixedStringId" has 13 and becomes \xadFixedStringId.
  for (const char* name : {"IntId", "FixedStringId", "Inline", "Locator", "column_names", "rows",
                           "data", "count", "id", "vid", "properties", "edge_id", "path"}) {
    char header[8];
    std::snprintf(header, sizeof header, "\\x%02x",
                  0xa0 | static_cast<unsigned>(std::strlen(name)));
    dict << '"' << header << name << "\"\n";
  }
}

// Results whose texts a terminal would obey (escape sequences setting colours, the window title
// or the clipboard; CR, BEL, tab, DEL, C1) in names, cells and labels, beside wide characters and
// in a blob among ill-formed UTF-8 (texts must be UTF-8), and one with every kind.
void result_writers_seeds() {
  const auto text = [](std::string s) { return Value::make<ValueKind::String>(std::move(s)); };
  const DataSet hostile{
      {"n\x1b]0;x\x07", "tab\tname", "\xc2\x9b"},
      {Row{{text("red\x1b[31mRED\x1b[0m"), Value::make<ValueKind::Text>("cr\rX\a\x7f"),
            text("clip\x1b]52;c;aGk=\x07 tab\t\xc2\x9b\xc2\x85 \xe4\xb8\xad")},
           1},
       Row{{text("l1\r\nl2\n"), Value::make<ValueKind::VertexKey>(key(7, 1)),
            Value::make<ValueKind::Blob>(InlineBlobValue{"\xff\xc2 \xe4\xb8\x1b[2J\xc2\x9b"})},
           1}}};
  write("result_writers", "hostile", encoded(hostile));
  // The second cell holds a comma and double quotes, the characters that make a CSV field need
  // quoting.
  write("result_writers", "plain",
        encoded(DataSet{{"name", "\xe5\x90\x8d"}, {Row{{text("Ann"), text("a,b \"q\"")}, 0}}}));
  // Unlike the combined seed in rmp_seeds, this one has no label row, so types in its keys come
  // without names.
  DataSet all{{}, {Row{}}};
  for (const Value& v : every_kind()) {
    all.column_names.push_back(kind_name(v.kind()));
    all.rows[0].data.push_back(v);
  }
  write("result_writers", "all_kinds", encoded(all));
}

void text_seeds() {
  // "numbers" has the largest unsigned 64-bit integer and the one after it, which no 64-bit
  // integer holds. 1e400 is beyond the range of a double, so it leads the json target to its
  // comparison of error texts. In "repeated_keys" the last value of a key stays: 1.50 and 3.0e0
  // drop out, six numbers become four, and that target compares them as a subset instead of in
  // order.
  const std::pair<const char*, const char*> json[] = {
      {"object", R"({"a":[1,-2.5e-3,"x\u00e9\ud83d\ude00",null,true,false],"b":{"c":{}}})"},
      {"numbers",
       "[0,-0,18446744073709551615,18446744073709551616,-9223372036854775808,1.5E+3,5e-324]"},
      {"overflow", "1e400"},
      {"repeated_keys", R"({"a":1.50,"b":[2E1,{"c":-0}],"a":{"a":3.0e0,"b":-1e-400,"a":4}})"},
      {"text", "\"line\\nbreak \\\"quoted\\\" \xe4\xb8\xad\""},
      {"spaces", " \t\n[ ] "}};
  for (const auto& [name, text] : json) write("json", name, text);

  // The first has 40 digits, more than a 128-bit integer can hold. Others leave out the digits on
  // one side of the point, or give zero a sign, a fraction and an exponent at once.
  const std::pair<const char*, const char*> decimals[] = {
      {"integer", "-1234567890123456789012345678901234567890"},
      {"fraction", "+0.000150"},
      {"exponent", "1.5E-3"},
      {"large_exponent", "7e+40"},
      {"point_first", ".5"},
      {"point_last", "5."},
      {"zero", "-0.0e0"}};
  for (const auto& [name, text] : decimals) write("decimal", name, text);

  // "before_first" is one millisecond below "first", so the pair lies on both sides of that bound.
  // -1 is just before the epoch, where rounding towards zero and rounding down give different
  // seconds.
  const std::pair<const char*, std::int64_t> times[] = {{"epoch", 0},
                                                        {"recent", 1700000000123},
                                                        {"first", -62167219200000},
                                                        {"last", 32535215999999},
                                                        {"before_first", -62167219200001},
                                                        {"negative", -1}};
  for (const auto& [name, millis] : times) {
    // The seed is the eight raw bytes in the byte order of the machine that runs this, so another
    // byte order gives other files. The explicit size keeps the zero bytes.
    write("time", name, std::string(reinterpret_cast<const char*>(&millis), sizeof millis));
  }

  // Besides three kinds of TOML strings this holds values at limits, such as the largest unsigned
  // 32-bit graph_id, and an extra key and table among the settings.
  write("config", "full",
        "# the console's settings\n"
        "user = \"root\"\npassword = 'secret'\nendpoint = \"127.0.0.1:9000\"\n"
        "graph_id = 4294967295\ngraph_name = \"\"\"multi\nline\"\"\"\nbatch_size = -1\n"
        "connect_timeout = 0\nmagic_key = \"k\\u00e9\"\nunknown = [1, {a = 2}]\n\n[section]\nx = "
        "1\n");
  // 0x20 is TOML's hexadecimal form of 32.
  write("config", "minimal", "user=\"u\"\npassword=\"p\"\nendpoint=\"e\"\nbatch_size=0x20\n");
  write("config", "output",
        "user=\"u\"\npassword=\"p\"\nendpoint=\"e\"\nbatch_size=1\noutput_format=\"csv\"\n"
        "pager=\"less -S\"\n");
  write("config", "tls",
        "user=\"u\"\npassword=\"p\"\nendpoint=\"e\"\nbatch_size=1\ntls=true\n"
        "tls_ca_file=\"ca.pem\"\ntls_cert_file=\"c.pem\"\ntls_key_file=\"k.pem\"\n"
        "tls_server_name=\"db.example\"\n");
  // A list stands in for the single endpoint and a prompt switch for the password; the profile
  // brings its own endpoint.
  write("config", "endpoints",
        "user=\"u\"\nbatch_size=1\nendpoints=[\"a:1\", \"b:2\"]\npassword_prompt=true\n"
        "[profile.p]\nendpoint=\"c:3\"\n");
  write("config", "params",
        "user=\"u\"\npassword=\"p\"\nendpoint=\"e\"\nbatch_size=1\n[params]\nname=\"it's\\n"
        "\\u00fc\"\nlimit=10\nratio=1.5e3\nflag=false\nempty=''\n[profile.p.params]\nx=-0.0\n");
  // This is well-formed TOML, so it gets past the syntax: a bare key may start with a digit, and
  // arrays, dates and nested tables are ordinary values there.
  write("config", "bad_params",
        "user=\"u\"\npassword=\"p\"\nendpoint=\"e\"\nbatch_size=1\n[params]\n9lives=1\n"
        "list=[1]\nwhen=1979-05-27\n[params.inner]\nx=1\n");
  write("config", "wrong_type", "user=\"u\"\npassword=\"p\"\nendpoint=\"e\"\nbatch_size=true\n");

  // The doubled backslashes write a backslash and a letter, so the entry is one line of the file:
  // line\none\\two; The next seed has no #V2 line and holds a lone backslash and a CR LF ending.
  write("history", "escaped", "#V2\nmatch (n) return n;\nline\\none\\\\two;\n\nquit\n");
  write("history", "plain", "show graphs;\nback\\slash;\r\n");

  // The semicolons inside the procedure body show that a semicolon does not by itself end the
  // whole input statement.
  write("statements", "lines",
        "match (n)\n  return n;\ncreate proc p begin a; b; end;\ncall proc p;\n"
        "first;\nsecond;\n\xe3\x80\x80;\nquit\n");
  write("statements", "spaces", "CREATE\xc2\xa0PROC x BEGIN y END;\nCALL\tPROC\n x;\n");
  // Here semicolons stand inside quotes, one followed by a line break, and behind a comment
  // marker; the last line is a semicolon alone.
  write("statements", "strings",
        "RETURN 'a;\nb';\nMATCH (n) WHERE n.note = 'call proc x;' RETURN n;\n"
        "RETURN 1 // c;\n;\n");

  // A quote inside a string is written both ways, doubled and with a backslash.
  write("scanner", "strings",
        "MATCH (p:person {name: 'a;b'}) RETURN p;\nRETURN \"x;y\", 'it''s', 'it\\'s';\n");
  write("scanner", "names", "MATCH (`a;b`) RETURN `c``d`;\n");
  write("scanner", "comments", "RETURN 1; // one;\nRETURN 2 /* two;\n*/;\n/**/;/*/ x */ a/b;\n");
  write("scanner", "open_string", "RETURN 1;\nRETURN 'open;\nRETURN 3;\n");
  write("scanner", "open_comment", "RETURN 1 /* open; 'x'\n");

  write("tokens", "pattern",
        "MATCH (p:person {name: 'Ann', age: 3})-[e:knows|likes]->(:a:b)\n"
        "WHERE p.age > 1.5e-3 AND q.`odd` = $x // done;\nRETURN p.name, 0x1F; /* ; */");
  write("tokens", "procedures", "CREATE PROC p BEGIN\nMATCH (n) RETURN n;\nEND;\ncall\tproc p;");
  write("tokens", "command", "  \\set x 'a;b");
  // With the backslash escaping its quote, nothing closes the string, so the brackets on the later
  // lines fall inside it.
  write("tokens", "open_string", "RETURN 'it''s \\' ok\nstill open (\n[");
  write("tokens", "names",
        "MATCH (\xe4\xba\xba:\xe4\xba\xba\xe7\x89\xa9 {\xe5\x90\x8d\xe5\x89\x8d: "
        "'\xe6\x9d\xb1\xe4\xba\xac'})\xe3\x80\x80RETURN \xe4\xba\xba.\xe5\x90\x8d"
        "\xe5\x89\x8d)]");

  // Width, cursor picks, switches (1: a hint, 2: the redraw's line shorter), then prompt, line
  // and hint after zero bytes.
  const auto look = [](char width, char first, char second, char switches,
                       std::initializer_list<std::string_view> parts) {
    // The braces make a string of exactly these four bytes, zero ones included.
    std::string bytes{width, first, second, switches};
    for (const std::string_view part : parts) bytes.append(part).push_back('\0');
    return bytes;
  };
  // The width byte 8 gives 2 + 8 = 10 columns, so the 19 characters of prompt and 31 of line need
  // several rows. The first cursor is 3 % 32 = 3; the redraw's line has 30 characters, so its
  // cursor is 60 % 31 = 29.
  write("line_display", "wrap",
        look(8, 3, 60, 2, {"root@zembrova [1]> ", "MATCH (n) RETURN n.name, n.age;"}));
  // Switches 3 ask for both the hint and the shorter line. Dropping the last byte cuts a
  // three-byte character, so the redraw sees ill-formed UTF-8. The literal is split before "e"
  // because a hex escape would take that letter as another digit.
  write("line_display", "wide",
        look(9, 120, 4, 3,
             {"\xe6\x95\xb0> ",
              "RETURN '\xe4\xb8\xad\xe6\x96\x87"
              "e\xcc\x81x' AS \xe5\x90\x8d",
              "\xe5\xad\x97 AS y;"}));
  // The target strips \x01 from the prompt but not from the line, so the control byte here reaches
  // the drawing.
  write("line_display", "controls",
        look(18, 100, 9, 1, {"-> ", "a\tb\nc\x01\x7f\x1b[31m\xff\xc2\x9b", "\tdone\nnext"}));
  // The width is 2 + 18 = 20 columns, which the prompt (2) and the line (18) fill exactly. Both
  // cursors are 18 % 19 = 18, at the end of the line, where the next column would be on a new row.
  write("line_display", "edge", look(18, 18, 18, 1, {"> ", "abcdefghijklmnopqr", "uvw"}));

  write("procedures", "definition", "create proc p begin match (n) return n; show graphs; end;");
  write("procedures", "no_end", "CREATE PROC q BEGIN a;;  b ;");
  // BEGIN stands where the procedure's name should be.
  write("procedures", "bad_name", "CREATE PROC BEGIN x END;");
  // One semicolon and one "end;" are inside strings, ahead of the real end of the body.
  write("procedures", "strings",
        "create proc who begin match (p:person {name: 'Ann;x'}) return p; return 'end;'; end;");
  // "end;" appears first in a comment, the real one has mixed case, and the i of "begin" is
  // replaced by a letter outside ASCII.
  write("procedures", "comments_and_case",
        "create proc p beg\xc4\xb1n return /* end; */ 1; // begin\nEnD;");

  // A statement before the cursor, then after a NUL byte a result batch: SHOW SCHEMA, and
  // vertices, edges and a path.
  const auto batch = [](std::initializer_list<std::string> columns,
                        std::initializer_list<common::ValueMsg> cells) {
    // Columns and cells pair by position in a single row, so both lists must have the same length.
    common::DataSetMsg data;
    for (const std::string& column : columns) data.add_header(column);
    common::ArrayMsg* row = data.add_row();
    for (const common::ValueMsg& cell : cells) *row->add_value() = cell;
    return data.SerializeAsString();
  };
  using namespace zembrova::testing;
  // Adding '\0' as a char keeps it, where a C string would end. The serialized batch may hold zero
  // bytes of its own, so it is the first one that separates the two parts.
  write("completion", "schema",
        std::string("MATCH (p:person) RETURN p.") + '\0' +
            batch({"name", "definition"},
                  {graph_schema("social"), vertex_schema("person", {"name", "age"}),
                   edge_schema("knows", {"since"}, "person", "city")}));
  // The path gets a start vertex and one step with an edge label; its other fields stay unset.
  common::ValueMsg path;
  *path.mutable_valuepath()->mutable_src_vid() = vid(1, "start");
  path.mutable_valuepath()->add_sub_paths()->mutable_eid()->set_label("goes");
  write("completion", "elements",
        std::string("\nMATCH (a:person)-[k:knows|likes]->(b)\nRETURN a.name, k, $lim") + '\0' +
            batch({"a.name", "k", "p"},
                  {vertex(1, "person"), edge(1, "person", 2, "caf\xc3\xa9", "knows"),
                   array({path, text("label: x")})}));
  // There is no NUL byte here, so this seed is a statement without a batch, and its quote is left
  // open.
  write("completion", "inside", "CALL PROC T\nRETURN 'a // b\n");

  // Arguments after the program path, each ended by a NUL byte as the target cuts them.
  const auto arguments = [](std::initializer_list<std::string_view> list) {
    // The last argument is ended by a NUL byte too; the target's loop then finds its input empty
    // and adds no further argument.
    std::string out;
    for (std::string_view argument : list) out.append(argument).push_back('\0');
    return out;
  };
  // The texts are std::string, not C strings as in the tables above, because they contain NUL
  // bytes. They cover values after a space, after "=" and joined to a short option.
  const std::pair<const char*, std::string> options[] = {
      {"long",
       arguments({"--user", "u", "--password=p", "--endpoint", "127.0.0.1:1", "--batch-size=-5",
                  "--connect-timeout", "4294967295", "--config-path=c.toml", "--graph-id=7",
                  "--graph-name", "g", "--query-input=q;", "--file", "f.txt"})},
      {"short", arguments({"-uu", "-p=p", "-e", "e", "-qq", "-ff", "-v"})},
      {"help", arguments({"-h"})},
      {"error", arguments({"--batch-size", "x"})}};
  for (const auto& [name, text] : options) write("options", name, text);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: fuzz_make_seeds FUZZ_DIRECTORY\n");
    return 2;
  }
  // Must come before the calls below. Those do not depend on each other's files, so their order is
  // free.
  output = argv[1];
  response_seeds();
  rmp_seeds();
  result_writers_seeds();
  text_seeds();
  return 0;
}
