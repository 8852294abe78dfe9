#include "recorder.h"

#include <google/protobuf/util/json_util.h>

#include <cerrno>
#include <cstring>
#include <nlohmann/json.hpp>

#include "byte_text.h"

namespace zembrova::standin {
namespace {

using Json = nlohmann::ordered_json;

// The request in protobuf JSON form. Fields are printed only when they were on the wire, so an
// optional field set to zero shows up while a plain field at zero does not.
Json request_json(const google::protobuf::Message& request) {
  google::protobuf::util::JsonPrintOptions options;
  options.preserve_proto_field_names = true;
  std::string text;
  if (!google::protobuf::util::MessageToJsonString(request, &text, options).ok()) return nullptr;
  return Json::parse(text, nullptr, /*allow_exceptions=*/false);
}

}  // namespace

tl::expected<std::unique_ptr<Recorder>, std::string> Recorder::open(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  if (file == nullptr) {
    return tl::unexpected("cannot write " + path + ": " + std::strerror(errno));
  }
  return std::unique_ptr<Recorder>(new Recorder(file));
}

Recorder::~Recorder() { std::fclose(file_); }

void Recorder::record(std::string_view method, const google::protobuf::Message* request,
                      std::string_view bytes) {
  Json line = {{"method", method}};
  if (request != nullptr) {
    line["request"] = request_json(*request);
  } else {
    line["request"] = nullptr;
    line["error"] = "the request bytes do not decode";
  }
  line["hex"] = to_hex(bytes);
  std::string text = line.dump(-1, ' ', false, Json::error_handler_t::replace) + "\n";
  std::lock_guard lock(mutex_);
  std::fwrite(text.data(), 1, text.size(), file_);
  std::fflush(file_);
}

}  // namespace zembrova::standin
