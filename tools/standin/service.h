#pragma once
// The query service as a generic callback service: requests arrive and answers leave as raw
// bytes, so that the scenario's pre-encoded (even malformed) messages are sent unchanged.

#include <grpcpp/generic/async_generic_service.h>

#include "recorder.h"
#include "responder.h"

namespace zembrova::standin {

class StandinService : public grpc::CallbackGenericService {
 public:
  // `recorder` may be null (nothing is recorded). Both must outlive the server.
  StandinService(Responder& responder, Recorder* recorder)
      : responder_(responder), recorder_(recorder) {}

  grpc::ServerGenericBidiReactor* CreateReactor(
      grpc::GenericCallbackServerContext* context) override;

 private:
  Responder& responder_;
  Recorder* recorder_;
};

}  // namespace zembrova::standin
