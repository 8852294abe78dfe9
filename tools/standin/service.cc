#include "service.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "query.pb.h"

namespace zembrova::standin {
namespace {

constexpr std::string_view kServicePrefix = "/query.QueryService/";

std::string flatten(const grpc::ByteBuffer& buffer) {
  std::vector<grpc::Slice> slices;
  std::string bytes;
  if (!buffer.Dump(&slices).ok()) return bytes;
  for (const grpc::Slice& slice : slices) {
    bytes.append(reinterpret_cast<const char*>(slice.begin()), slice.size());
  }
  return bytes;
}

AnswerPtr error_answer(int code, std::string message) {
  auto answer = std::make_shared<Answer>();
  answer->kind = Answer::Kind::kError;
  answer->code = code;
  answer->message = std::move(message);
  return answer;
}

// Serves one unary call: reads the request, records it, and sends the scenario's answer. Deletes
// itself when gRPC is done with the call.
class UnaryReactor : public grpc::ServerGenericBidiReactor {
 public:
  UnaryReactor(std::string method, Responder& responder, Recorder* recorder)
      : method_(std::move(method)), responder_(responder), recorder_(recorder) {
    StartRead(&request_);
  }

  void OnReadDone(bool ok) override {
    if (!ok) {
      Finish(grpc::Status(grpc::StatusCode::INTERNAL, "no request message"));
      return;
    }
    AnswerPtr answer = handle(flatten(request_));
    if (answer->delay.count() > 0) {
      // A delayed answer must not hold one of gRPC's callback threads while it waits. A call that
      // is cancelled meanwhile (the client gave up, or the server stops) ends at once, so that a
      // long delay can stand for an answer that never comes.
      std::thread([this, answer] {
        std::unique_lock lock(mutex_);
        cancelled_changed_.wait_for(lock, answer->delay, [this] { return cancelled_; });
        const bool cancelled = cancelled_;
        lock.unlock();
        // Nothing of this object is used after the call is finished: it may be deleted then.
        if (cancelled) {
          Finish(grpc::Status::CANCELLED);
        } else {
          send(answer);
        }
      }).detach();
    } else {
      send(answer);
    }
  }

  void OnWriteDone(bool /*ok*/) override {}
  void OnCancel() override {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    cancelled_changed_.notify_all();
  }
  void OnDone() override { delete this; }

 private:
  AnswerPtr handle(const std::string& bytes) {
    std::string_view name(method_);
    if (!name.starts_with(kServicePrefix)) {
      return error_answer(12, "unknown method " + method_);  // UNIMPLEMENTED
    }
    name.remove_prefix(kServicePrefix.size());
    std::unique_ptr<google::protobuf::Message> request;
    if (name == "Login") {
      request = std::make_unique<query::LoginRequest>();
    } else if (name == "Query") {
      request = std::make_unique<query::ClientRequest>();
    } else if (name == "Logout") {
      request = std::make_unique<query::LogoutRequest>();
    } else {
      return error_answer(12, "unknown method " + method_);
    }
    bool decoded = request->ParseFromString(bytes);
    if (recorder_ != nullptr) recorder_->record(name, decoded ? request.get() : nullptr, bytes);
    if (!decoded) return error_answer(3, "the request bytes do not decode");
    if (name == "Login") return responder_.login();
    if (name == "Logout") return responder_.logout();
    const auto& query = static_cast<const query::ClientRequest&>(*request);
    return responder_.query(query.statement(), query.request_id());
  }

  void send(const AnswerPtr& answer) {
    answer_ = answer;  // keeps the bytes alive while gRPC sends them
    switch (answer->kind) {
      case Answer::Kind::kMessage: {
        grpc::Slice slice(answer->bytes.data(), answer->bytes.size(), grpc::Slice::STATIC_SLICE);
        response_ = grpc::ByteBuffer(&slice, 1);
        StartWriteAndFinish(&response_, grpc::WriteOptions(), grpc::Status::OK);
        break;
      }
      case Answer::Kind::kError:
        Finish(grpc::Status(static_cast<grpc::StatusCode>(answer->code), answer->message));
        break;
      case Answer::Kind::kNoResponse:
        Finish(grpc::Status::OK);
        break;
    }
  }

  std::string method_;
  Responder& responder_;
  Recorder* recorder_;
  grpc::ByteBuffer request_;
  grpc::ByteBuffer response_;
  AnswerPtr answer_;
  std::mutex mutex_;
  std::condition_variable cancelled_changed_;
  bool cancelled_ = false;
};

}  // namespace

grpc::ServerGenericBidiReactor* StandinService::CreateReactor(
    grpc::GenericCallbackServerContext* context) {
  return new UnaryReactor(context->method(), responder_, recorder_);
}

}  // namespace zembrova::standin
