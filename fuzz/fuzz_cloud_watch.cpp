// A listen stream's responses, as a server (or anything posing as one) may send them, through the
// client's aggregation and views: the input is a sequence of ListenResponse messages, each behind
// a two-byte length, which a loopback server sends to the one listener's stream. Whatever arrives,
// every event's documents are unique, match the query and come in its order, and its changes turn
// the previous event's documents into this one's (added ones new, modified and removed ones known).

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <grpcpp/grpcpp.h>

#include "fuzz/FuzzSupport.hpp"
#include "google/firestore/v1/firestore.grpc.pb.h"
#include "platform/Cloud/Database.hpp"
#include "platform/Cloud/QueryMatcher.hpp"
#include "platform/Concurrency/TestClock.hpp"

namespace {

namespace v1 = google::firestore::v1;
using namespace Platform::Cloud;
using Vorna::Fuzz::check;

constexpr const char* project = "fuzz-watch";

// Answers the first listen stream with the input's responses, then ends it; later streams fail.
class ScriptedService final : public v1::Firestore::Service {
 public:
  std::vector<v1::ListenResponse> script;
  std::atomic<int> calls = 0;

  grpc::Status Listen(grpc::ServerContext*, grpc::ServerReaderWriter<v1::ListenResponse, v1::ListenRequest>* stream) override {
    if (calls.fetch_add(1) > 0) {
      return grpc::Status(grpc::StatusCode::UNAVAILABLE, "gone");
    }
    v1::ListenRequest request;
    stream->Read(&request);
    for (const auto& response : script) {
      stream->Write(response);
    }
    return grpc::Status::OK;
  }
};

struct Events {
  std::mutex mutex;
  std::vector<QuerySnapshot> snapshots;
};

void checkSequence(const Query& query, const std::vector<QuerySnapshot>& snapshots) {
  std::map<std::string, Map> previous;
  for (const auto& snapshot : snapshots) {
    std::map<std::string, Map> now;
    for (std::size_t i = 0; i < snapshot.documents.size(); ++i) {
      const auto& document = snapshot.documents[i];
      check(now.emplace(document.path.relative(), document.fields).second, "a document comes once");
      check(QueryMatcher::matches(query, document.fields), "a document matches the query");
      if (i > 0) {
        const auto& before = snapshot.documents[i - 1];
        check(!QueryMatcher::comesBefore(query, document.path.relative(), document.fields, before.path.relative(),
                                         before.fields),
              "documents come in the query's order");
      }
    }
    auto applied = previous;
    for (const auto& change : snapshot.changes) {
      const auto key = change.document.path.relative();
      switch (change.type) {
        case DocumentChange::Type::added:
          check(applied.emplace(key, change.document.fields).second, "an added document is new");
          break;
        case DocumentChange::Type::modified:
          check(applied.contains(key), "a modified document was there");
          applied[key] = change.document.fields;
          break;
        case DocumentChange::Type::removed:
          check(applied.erase(key) == 1, "a removed document was there");
          break;
      }
    }
    check(applied == now, "the changes turn the last event into this one");
    previous = std::move(now);
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  Vorna::Fuzz::privateHome();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  ScriptedService service;
  for (std::size_t at = 0; at + 2 <= size && service.script.size() < 64;) {
    const std::size_t length = (static_cast<std::size_t>(data[at]) << 8) | data[at + 1];
    at += 2;
    if (at + length > size) break;
    v1::ListenResponse response;
    if (response.ParseFromArray(data + at, static_cast<int>(length))) service.script.push_back(std::move(response));
    at += length;
  }
  int port = 0;
  grpc::ServerBuilder builder;
  builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
  builder.RegisterService(&service);
  auto server = builder.BuildAndStart();
  check(server && port != 0, "the scripted server listens");

  static int round = 0;
  Query query{.collection = "tasks"};
  query.where("userID", Query::Operator::equal, "u1").orderBy("rank");
  Events events;
  {
    Database database(DatabaseSettings{"http://127.0.0.1:" + std::to_string(port), project,
                                       Vorna::Fuzz::privateHome() / ("watch-" + std::to_string(++round))},
                      std::make_shared<Platform::TestClock>());
    database.signIn({"u1", [](bool) { return std::string("token"); }});
    auto registration = database.listen(query, [&](const QuerySnapshot* snapshot, const CloudError*) {
      if (!snapshot) return;
      std::lock_guard lock(events.mutex);
      events.snapshots.push_back(*snapshot);
    });
    // The client reconnects only once it has read the whole first stream.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (service.calls.load() < 2 && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    registration.remove();
    database.terminate();
  }
  server->Shutdown(std::chrono::system_clock::now());
  server->Wait();
  checkSequence(query, events.snapshots);
  return 0;
}
