/*
 * Turns the JSON text of a scenario into a Scenario and picks batches out of it later.
 * load_scenario checks the top-level keys, then hands the login and logout lists to
 * parse_answer_list and each statement entry to parse_statement, which goes through
 * parse_execution. Both paths end in parse_answer, which encodes one answer to bytes, while
 * generated executions come from generate_execution. The first error stops the load and travels up
 * as text, with its position in the scenario put in front. Nothing is shared between the parsing
 * steps.
 */
#include "scenario.h"

#include <google/protobuf/util/json_util.h>

#include <nlohmann/json.hpp>

#include "byte_text.h"
#include "generator.h"
#include "query.pb.h"
#include "readable_msgpack.h"

namespace zembrova::standin {
namespace {

using Json = nlohmann::ordered_json;
template <typename T>
using Expected = tl::expected<T, std::string>;

// Converts to any tl::expected with a string error, so functions with different result types can
// return it directly.
tl::unexpected<std::string> fail(const std::string& where, const std::string& what) {
  return tl::unexpected(where + ": " + what);
}

// Replaces every {"$text": "..."} and {"$hex": "..."} in a protobuf JSON tree by the base64 text
// that protobuf JSON expects for bytes fields.
Expected<void> resolve_bytes_escapes(Json& value) {
  // Only a one-key object with a text value can be an escape; anything else is searched for nested
  // ones below. For example {"$hex": "414c"} is the two bytes "AL" and becomes the text "QUw=".
  if (value.is_object() && value.size() == 1 && value.begin().value().is_string()) {
    const std::string& key = value.begin().key();
    const std::string& argument = value.begin().value().get_ref<const std::string&>();
    if (key == "$text") {
      // The argument refers into the value itself, so the base64 text has to be complete before
      // the assignment replaces the object, as it is here.
      value = to_base64(argument);
      return {};
    }
    if (key == "$hex") {
      auto bytes = from_hex(argument);
      if (!bytes) return tl::unexpected("$hex: " + bytes.error());
      value = to_base64(*bytes);
      return {};
    }
  }
  // Elements are rewritten in place, at any depth of objects and arrays. Scalars hold no escapes
  // and stay as they are.
  if (value.is_structured()) {
    for (Json& element : value) {
      if (auto resolved = resolve_bytes_escapes(element); !resolved) return resolved;
    }
  }
  return {};
}

// Fills the message from its protobuf JSON form and returns its wire bytes. The description is
// taken by value because resolving the escapes rewrites it.
Expected<std::string> encode_message(Json description, google::protobuf::Message& message) {
  if (auto resolved = resolve_bytes_escapes(description); !resolved) {
    return tl::unexpected(resolved.error());
  }
  google::protobuf::util::JsonParseOptions options;
  // A misspelled field name must fail the load instead of being dropped silently.
  options.ignore_unknown_fields = false;
  auto status = google::protobuf::util::JsonStringToMessage(description.dump(), &message, options);
  if (!status.ok()) return tl::unexpected(std::string(status.message()));
  return message.SerializeAsString();
}

// Parses one answer whose message form is `prototype`'s type. A ClientResponse answer may carry
// `data` in readable MessagePack form.
Expected<AnswerPtr> parse_answer(const Json& description, const std::string& where,
                                 const google::protobuf::Message& prototype) {
  if (!description.is_object()) return fail(where, "an answer must be an object");
  auto answer = std::make_shared<Answer>();
  // A working copy: keys handled here are erased from it, so that what is left is either one
  // special form or plain protobuf fields. {"delay_ms": 50, "error": {"code": 3}} leaves just
  // "error", which then passes only_key.
  Json rest = description;
  if (rest.contains("delay_ms")) {
    // The JSON parser stores non-negative integers as unsigned, so -1 and 1.5 are both refused.
    if (!rest["delay_ms"].is_number_unsigned()) return fail(where, "delay_ms must be >= 0");
    answer->delay = std::chrono::milliseconds(rest["delay_ms"].get<uint64_t>());
    rest.erase("delay_ms");
  }
  // Called once the key is known to be present, so a size of 1 means it stands alone.
  auto only_key = [&](const char* key) -> Expected<void> {
    if (rest.size() != 1) return fail(where, std::string("\"") + key + "\" takes no other keys");
    return {};
  };

  if (rest.contains("error")) {
    if (auto checked = only_key("error"); !checked) return tl::unexpected(checked.error());
    const Json& error = rest["error"];
    if (!error.is_object() || !error.contains("code") || !error["code"].is_number_integer() ||
        error["code"].get<int>() < 1 || error["code"].get<int>() > 16 ||
        (error.contains("message") && !error["message"].is_string())) {
      return fail(where, "\"error\" needs a \"code\" from 1 to 16 and a text \"message\"");
    }
    answer->kind = Answer::Kind::kError;
    answer->code = error["code"].get<int>();
    answer->message = error.value("message", "");
  } else if (rest.contains("raw")) {
    if (auto checked = only_key("raw"); !checked) return tl::unexpected(checked.error());
    if (!rest["raw"].is_string()) return fail(where, "raw: must be hex text");
    auto bytes = from_hex(rest["raw"].get<std::string>());
    if (!bytes) return fail(where, "raw: " + bytes.error());
    // The kind stays kMessage and the bytes are not checked against the prototype, so a scenario
    // can send a response that does not decode.
    answer->bytes = std::move(*bytes);
  } else if (rest.contains("no_response")) {
    if (auto checked = only_key("no_response"); !checked) return tl::unexpected(checked.error());
    if (rest["no_response"] != true) return fail(where, "no_response must be true");
    answer->kind = Answer::Kind::kNoResponse;
  } else {
    std::optional<std::string> data;
    if (rest.contains("data")) {
      // A message type has one descriptor in the generated pool, so comparing pointers compares
      // types.
      if (prototype.GetDescriptor() != query::ClientResponse::descriptor()) {
        return fail(where, "only query batches carry \"data\"");
      }
      auto encoded = encode_readable_msgpack(rest["data"]);
      if (!encoded) return fail(where + ".data", encoded.error());
      data = std::move(*encoded);
      // The protobuf parser must not see this key, as its value is in readable MessagePack form,
      // not protobuf JSON.
      rest.erase("data");
    }
    std::unique_ptr<google::protobuf::Message> message(prototype.New());
    auto bytes = encode_message(std::move(rest), *message);
    if (!bytes) return fail(where, bytes.error());
    answer->bytes = std::move(*bytes);
    if (data) {
      // data (field 5) is the last field, so appending it keeps the field order canonical.
      query::ClientResponse with_data;
      // Joining the wire bytes of two messages of one type merges them, and this one holds nothing
      // but data. The MessagePack bytes 91 01 would be appended as 2a 02 91 01: tag, length,
      // content.
      with_data.set_data(std::move(*data));
      answer->bytes += with_data.SerializeAsString();
    }
  }
  return answer;
}

Expected<std::vector<AnswerPtr>> parse_answer_list(const Json& scenario, const char* key,
                                                   const Json& fallback,
                                                   const google::protobuf::Message& prototype) {
  // The fallback stands in for a missing key only; a list that is present but empty is an error,
  // which keeps the result non-empty.
  const Json& list = scenario.contains(key) ? scenario[key] : fallback;
  if (!list.is_array() || list.empty()) return fail(key, "must be a non-empty list");
  std::vector<AnswerPtr> answers;
  for (std::size_t i = 0; i < list.size(); ++i) {
    auto answer =
        parse_answer(list[i], std::string(key) + "[" + std::to_string(i) + "]", prototype);
    if (!answer) return tl::unexpected(answer.error());
    answers.push_back(std::move(*answer));
  }
  return answers;
}

Expected<Execution> parse_execution(const Json& description, const std::string& where) {
  // The generated form must be the object's only key; a list is read as written-out batches.
  if (description.is_object() && description.size() == 1 && description.contains("generate")) {
    auto generated = generate_execution(description["generate"]);
    if (!generated) return fail(where + ".generate", generated.error());
    return generated;
  }
  if (!description.is_array() || description.empty()) {
    return fail(where, "an execution is a non-empty list of batches or {\"generate\": ...}");
  }
  Execution execution;
  for (std::size_t i = 0; i < description.size(); ++i) {
    auto batch = parse_answer(description[i], where + "[" + std::to_string(i) + "]",
                              query::ClientResponse::default_instance());
    if (!batch) return tl::unexpected(batch.error());
    execution.append(std::move(*batch));
  }
  return execution;
}

Expected<StatementEntry> parse_statement(const Json& description, const std::string& where) {
  if (!description.is_object()) return fail(where, "a statement entry must be an object");
  StatementEntry entry;
  for (const auto& [key, value] : description.items()) {
    if (key != "statement" && key != "pattern" && key != "executions" && key != "batches" &&
        key != "generate") {
      return fail(where, "unknown key \"" + key + "\"");
    }
  }
  // Equal when both keys are present or both are missing, and either case is an error.
  if (description.contains("statement") == description.contains("pattern")) {
    return fail(where, "needs exactly one of \"statement\" and \"pattern\"");
  }
  if (description.contains("statement")) {
    if (!description["statement"].is_string()) return fail(where, "\"statement\" must be a text");
    entry.text = description["statement"].get<std::string>();
  } else {
    if (!description["pattern"].is_string()) return fail(where, "\"pattern\" must be a text");
    // std::regex reports a bad pattern by throwing; it is turned into an ordinary load error here.
    try {
      entry.pattern.emplace(description["pattern"].get<std::string>(), std::regex::ECMAScript);
    } catch (const std::regex_error& error) {
      return fail(where, std::string("bad pattern: ") + error.what());
    }
  }

  int forms = description.contains("executions") + description.contains("batches") +
              description.contains("generate");
  if (forms != 1) {
    return fail(where, "needs exactly one of \"executions\", \"batches\" and \"generate\"");
  }
  // All three forms are brought to a list of executions, so one loop parses them: batches [a, b]
  // become [[a, b]], and generate g becomes [{"generate": g}].
  Json executions;
  if (description.contains("executions")) {
    executions = description["executions"];
    if (!executions.is_array() || executions.empty()) {
      return fail(where, "\"executions\" must be a non-empty list");
    }
  } else if (description.contains("batches")) {
    executions = Json::array({description["batches"]});
  } else {
    executions = Json::array({Json{{"generate", description["generate"]}}});
  }
  for (std::size_t i = 0; i < executions.size(); ++i) {
    auto execution =
        parse_execution(executions[i], where + ".executions[" + std::to_string(i) + "]");
    if (!execution) return tl::unexpected(execution.error());
    entry.executions.push_back(std::move(*execution));
  }
  return entry;
}

}  // namespace

// A count of 0 adds no run, since batch() relies on each run holding at least one batch.
void Execution::append(AnswerPtr answer, std::size_t count) {
  if (count > 0) runs_.push_back({std::move(answer), nullptr, count});
}

// The count must be at least 1: batch() may ask the last run for index count - 1, which would wrap
// around at 0.
void Execution::append_generated(Generate generate, std::size_t count) {
  runs_.push_back({nullptr, std::move(generate), count});
}

// Walks the runs, reducing n to an index within the current one. With runs of 3 and 2 batches, n =
// 4 becomes index 1 of the second run, while n = 7 passes both and gets the last batch. At least
// one run must exist. The cost grows with the number of runs, not of batches.
AnswerPtr Execution::batch(std::size_t n) const {
  for (const Run& run : runs_) {
    if (n < run.count) return run.generate ? run.generate(n) : run.answer;
    n -= run.count;
  }
  const Run& last = runs_.back();
  return last.generate ? last.generate(last.count - 1) : last.answer;
}

bool StatementEntry::matches(const std::string& statement) const {
  // regex_match needs the pattern to cover the whole text: "SELECT" does not match "SELECT 1".
  return pattern ? std::regex_match(statement, *pattern) : statement == text;
}

tl::expected<Scenario, std::string> load_scenario(const std::string& json_text) {
  // With exceptions off, a syntax error gives a discarded value, tested next.
  Json scenario = Json::parse(json_text, nullptr, /*allow_exceptions=*/false);
  if (scenario.is_discarded()) return tl::unexpected(std::string("the scenario is not valid JSON"));
  if (!scenario.is_object()) return tl::unexpected(std::string("the scenario must be an object"));
  for (const auto& [key, value] : scenario.items()) {
    if (key != "logins" && key != "statements" && key != "logouts") {
      return tl::unexpected("unknown key \"" + key + "\"");
    }
  }

  Scenario result;
  auto logins = parse_answer_list(
      scenario, "logins",
      Json::array({{{"success", true}, {"session_id", "standin-session"}, {"graph_id", 1}}}),
      query::LoginResponse::default_instance());
  if (!logins) return tl::unexpected(logins.error());
  result.logins = std::move(*logins);
  // Without "logouts", the one answer is an empty object, a LogoutResponse with no field set.
  auto logouts = parse_answer_list(scenario, "logouts", Json::array({Json::object()}),
                                   query::LogoutResponse::default_instance());
  if (!logouts) return tl::unexpected(logouts.error());
  result.logouts = std::move(*logouts);

  // Unlike logins and logouts, statements may be missing or empty.
  const Json& statements = scenario.contains("statements") ? scenario["statements"] : Json::array();
  if (!statements.is_array()) return tl::unexpected(std::string("statements: must be a list"));
  for (std::size_t i = 0; i < statements.size(); ++i) {
    auto entry = parse_statement(statements[i], "statements[" + std::to_string(i) + "]");
    if (!entry) return tl::unexpected(entry.error());
    // Keeps the order of the file, which matters when several entries match one statement.
    result.statements.push_back(std::move(*entry));
  }
  return result;
}

}  // namespace zembrova::standin
