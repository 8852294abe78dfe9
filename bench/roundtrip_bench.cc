// Per-batch round trip of the console binary: 100,000 rows of 5 columns in batches of 32 served by
// the stand-in server, against a bare unary gRPC call (same channel settings, same method, same
// response bytes, nothing decoded or printed) in the same run.
// Run: build-DIR/bench/roundtrip_bench (see bench/README.md).

#include <benchmark/benchmark.h>
#include <grpcpp/channel.h>
#include <grpcpp/client_context.h>
#include <grpcpp/completion_queue.h>
#include <grpcpp/generic/generic_stub.h>
#include <grpcpp/support/byte_buffer.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "client/channel.h"
#include "console_run.h"
#include "query.pb.h"

namespace zembrova::bench {
namespace {

constexpr int kRows = 100000;
constexpr int kBatchRows = 32;
constexpr int kBatches = (kRows + kBatchRows - 1) / kBatchRows;

const Standin& server() {
  static const Standin standin(R"({"statements": [
    {"statement": "msgpack", "generate": {"rows": 100000, "batch": 32, "columns": 5, "form": "msgpack"}},
    {"statement": "protobuf", "generate": {"rows": 100000, "batch": 32, "columns": 5, "form": "protobuf"}}]})");
  return standin;
}

// The server both measurements run against: the stand-in, or the one ZEMBROVA_BENCH_ENDPOINT
// names (host:port of another server of the protocol holding 100,000 rows, such as the harness's
// bench server of ../shared/bench, which serves its one form whatever the statement).
std::string endpoint() {
  const char* other = std::getenv("ZEMBROVA_BENCH_ENDPOINT");
  return other != nullptr ? std::string(other) : server().endpoint();
}

// Microseconds per call of kBatches bare Query calls that walk through the statement's batches.
double bare_call_micros(const std::string& statement) {
  auto channel = connect_channel("http://" + endpoint(), 10);
  if (!channel) std::abort();
  query::ClientRequest request;
  // A request id of its own for each walk, so that the server starts again at the first batch.
  static int walks = 0;
  char request_id[37];
  std::snprintf(request_id, sizeof request_id, "00000000-0000-4000-8000-%012d", ++walks);
  request.set_request_id(request_id);
  request.set_graph_id(1);
  request.set_statement(statement);
  request.set_session_id("standin-session");
  request.set_aux_value(0);
  request.set_batch_size(kBatchRows);
  grpc::Slice slice(request.SerializeAsString());
  const grpc::ByteBuffer request_bytes(&slice, 1);
  grpc::GenericStub stub(*channel);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < kBatches; ++i) {
    grpc::ClientContext context;
    grpc::CompletionQueue queue;
    grpc::ByteBuffer response;
    grpc::Status status;
    auto call = stub.PrepareUnaryCall(&context, "/query.QueryService/Query", request_bytes, &queue);
    call->StartCall();
    call->Finish(&response, &status, nullptr);
    void* tag = nullptr;
    bool ok = false;
    queue.Next(&tag, &ok);
    queue.Shutdown();
    while (queue.Next(&tag, &ok)) {
    }
    if (!status.ok() || !response.Valid()) std::abort();
  }
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start)
             .count() /
         kBatches;
}

// Microseconds per batch of one console run, from the statement's own "total rows" timing.
double console_batch_micros(const std::string& statement) {
  const ScratchDir dir;
  const std::string out = (dir.path() / "out.txt").string();
  const ConsoleRun run = run_console(endpoint(), statement, out);
  std::stringstream text;
  text << std::ifstream(out).rdbuf();
  std::smatch match;
  const std::string all = text.str();
  if (run.status != 0 ||
      !std::regex_search(all, match,
                         std::regex("total rows " + std::to_string(kRows) + " spends: (\\d+)ms"))) {
    return -1;
  }
  return std::stod(match[1]) * 1000 / kBatches;
}

void BM_BatchRoundTrip(benchmark::State& state, const std::string& statement) {
  double bare = 0;
  double console = 0;
  long runs = 0;
  for (auto _ : state) {
    const double bare_micros = bare_call_micros(statement);
    const double console_micros = console_batch_micros(statement);
    if (console_micros < 0) {
      state.SkipWithError("the console failed");
      return;
    }
    state.SetIterationTime(console_micros / 1e6);
    bare += bare_micros;
    console += console_micros;
    ++runs;
  }
  state.counters["bare_call_us"] = bare / runs;
  state.counters["console_batch_us"] = console / runs;
  state.counters["ratio"] = console / bare;
}

BENCHMARK_CAPTURE(BM_BatchRoundTrip, msgpack, std::string("msgpack"))
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_BatchRoundTrip, protobuf, std::string("protobuf"))
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace zembrova::bench

BENCHMARK_MAIN();
