#pragma once
// Recorder: writes every request the server receives to a file, one JSON object per line,
// flushed at once so that a test can read it as soon as the answer arrives (format: README.md).

#include <google/protobuf/message.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

namespace zembrova::standin {

class Recorder {
 public:
  // Creates or empties the file at `path`.
  static tl::expected<std::unique_ptr<Recorder>, std::string> open(const std::string& path);
  ~Recorder();
  Recorder(const Recorder&) = delete;
  Recorder& operator=(const Recorder&) = delete;

  // Writes one record: the method name, the decoded request (nullptr when the bytes did not
  // decode) and the request bytes.
  void record(std::string_view method, const google::protobuf::Message* request,
              std::string_view bytes);

 private:
  explicit Recorder(std::FILE* file) : file_(file) {}

  std::mutex mutex_;
  std::FILE* file_;
};

}  // namespace zembrova::standin
