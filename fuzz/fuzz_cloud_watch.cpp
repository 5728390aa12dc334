// A listen stream's responses through the client's aggregation and views, two ways, picked by the
// first byte's lowest bit.
//
// Raw (even): a sequence of ListenResponse messages, each behind a two-byte length (the first byte
// is the first length's), which a loopback server sends to the one listener's stream, as a server
// (or anything posing as one) may send them. Whatever arrives, every event's documents are unique,
// match the query and come in its order, and its changes turn the previous event's documents into
// this one's (added ones new, modified and removed ones known).
//
// Model (odd): each later byte is a step of a server that keeps the protocol: another computer puts
// or deletes a document, the server sends an existence filter with the right count or a wrong one,
// sends what changed (first answering the client's requests since: a wrong count makes it remove
// the target and listen again), marks the target CURRENT, sends a consistent point, RESETs the
// target and sends it whole, or cuts the stream (the client then resumes with its token). After
// each consistent point the client has heard, its view is exactly the server's documents of the
// query at that read time: no change lost on a cut, no removal made up by a RESET. While a listen
// refuted by a wrong count is still being replaced, the view is allowed to lag, but a document it
// showed that the server still holds is never removed from it.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <grpcpp/grpcpp.h>

#include "fuzz/FuzzSupport.hpp"
#include "google/firestore/v1/firestore.grpc.pb.h"
#include "platform/Cloud/Database.hpp"
#include "platform/Cloud/ProtoCodec.hpp"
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

std::string tokenOf(std::int64_t version) {
  std::string token;
  for (int shift = 56; shift >= 0; shift -= 8) token.push_back(static_cast<char>((version >> shift) & 0xff));
  return token;
}

std::int64_t versionOf(const std::string& token) {
  if (token.size() != 8) return 0;
  std::int64_t version = 0;
  for (const char c : token) version = (version << 8) | static_cast<unsigned char>(c);
  return version;
}

// The server of the model mode: documents with their history, and the steps of the input, played
// over as many streams as the cuts make.
class ModelService final : public v1::Firestore::Service {
 public:
  struct Entry {
    std::int64_t version = 0;
    bool exists = false;
    Map fields;
  };

  ModelService(std::vector<std::uint8_t> steps, const Query& query) : steps_(std::move(steps)), query_(query) {}

  std::atomic<Database*> database = nullptr;  // set before the client listens
  Events* events = nullptr;
  std::atomic<bool> finished = false;

  grpc::Status Listen(grpc::ServerContext* context,
                      grpc::ServerReaderWriter<v1::ListenResponse, v1::ListenRequest>* stream) override {
    v1::ListenRequest request;
    if (next_ >= steps_.size() || !stream->Read(&request) || !request.has_add_target()) {
      finished = true;
      return grpc::Status(grpc::StatusCode::UNAVAILABLE, "the script is over");
    }
    // The client's later requests (a removal and a new listen after a wrong count) wait here until
    // a step answers them.
    Inbox inbox;
    std::thread reader([&] {
      v1::ListenRequest later;
      while (stream->Read(&later)) inbox.push(later);
      inbox.close();
    });
    const auto status = play(context, stream, request.add_target(), inbox);
    context->TryCancel();
    reader.join();
    return status;
  }

 private:
  // The requests a stream has read and not yet answered.
  class Inbox {
   public:
    void push(v1::ListenRequest request) {
      std::lock_guard lock(mutex_);
      requests_.push_back(std::move(request));
      changed_.notify_all();
    }
    void close() {
      std::lock_guard lock(mutex_);
      closed_ = true;
      changed_.notify_all();
    }
    // Waits (a while at most) until `count` requests wait.
    bool waitFor(std::size_t count) {
      std::unique_lock lock(mutex_);
      return changed_.wait_for(lock, std::chrono::seconds(10), [&] { return closed_ || requests_.size() >= count; }) &&
             requests_.size() >= count;
    }
    std::deque<v1::ListenRequest> take() {
      std::lock_guard lock(mutex_);
      return std::exchange(requests_, {});
    }

   private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<v1::ListenRequest> requests_;
    bool closed_ = false;
  };

  // The target's documents as the server held them at `version`.
  std::size_t countAt(std::int64_t version) const {
    std::size_t count = 0;
    for (const auto& [key, history] : documents_) {
      const Entry* then = nullptr;
      for (const auto& entry : history) {
        if (entry.version <= version) then = &entry;
      }
      if (then && matches(*then)) count += 1;
    }
    return count;
  }

  // The documents of an added target: every match when listened to afresh, else what changed after
  // the token.
  void added(std::vector<v1::ListenResponse>& out, int target, std::int64_t since) const {
    change(out, target, v1::TargetChange::ADD);
    for (const auto& [key, history] : documents_) {
      const auto& now = history.back();
      if (since == 0 && !matches(now)) continue;
      if (since > 0 && now.version <= since) continue;
      describe(out, target, key, now);
    }
  }

  grpc::Status play(grpc::ServerContext* context, grpc::ServerReaderWriter<v1::ListenResponse, v1::ListenRequest>* stream,
                    const v1::Target& first, Inbox& inbox) {
    const int target = first.target_id();
    bool current = false;
    std::int64_t sent = version_;
    std::vector<v1::ListenResponse> out;
    added(out, target, versionOf(first.resume_token()));
    awaitingRelisten_ = false;  // a listen afresh on this stream is the one a wrong count asked for
    if (!send(stream, out)) return grpc::Status::OK;
    while (next_ < steps_.size() && !context->IsCancelled()) {
      const auto step = steps_[next_++];
      const int argument = step >> 3;
      out.clear();
      switch (step & 7) {
        case 0:  // another computer writes a document, its owner and rank from the argument
          write(argument % 6, true,
                Map{{"userID", (argument / 6) % 3 == 2 ? "u2" : "u1"}, {"rank", static_cast<std::int64_t>(argument % 4)}});
          break;
        case 1: {  // an existence filter, right for an even argument and one too many for an odd one
          if (awaitingRelisten_) break;  // the client passes it over until its new listen is answered
          const auto right = countAt(sent);
          const bool wrong = argument % 2 == 1;
          auto& filter = *out.emplace_back().mutable_filter();
          filter.set_target_id(target);
          filter.set_count(static_cast<std::int32_t>(right + (wrong ? 1 : 0)));
          if (!send(stream, out)) return grpc::Status::OK;
          out.clear();
          if (wrong) {
            check(inbox.waitFor(2) || context->IsCancelled(), "a wrong count makes the client listen again");
            awaitingRelisten_ = true;
            relistening_ = true;
            currentSinceRelisten_ = false;
          }
          break;
        }
        case 2:
          write(argument % 6, false, {});
          break;
        case 3:  // the client's requests answered, then what changed since the stream last told
          for (const auto& request : inbox.take()) {
            if (request.target_change_case() == v1::ListenRequest::kRemoveTarget) {
              change(out, request.remove_target(), v1::TargetChange::REMOVE);
            } else if (request.has_add_target()) {
              added(out, target, versionOf(request.add_target().resume_token()));
              sent = version_;
              current = false;
              awaitingRelisten_ = false;
            }
          }
          flush(out, target, sent);
          break;
        case 4:  // a consistent point, once the target is current
          if (current) {
            // Each point reads at a time of its own, so that the client has heard this one (and
            // not only an earlier point of the same time, on a stream since cut) before the check.
            version_ += 1;
            flush(out, target, sent);
            auto& point = *out.emplace_back().mutable_target_change();
            point.set_target_change_type(v1::TargetChange::NO_CHANGE);
            point.set_resume_token(tokenOf(sent));
            ProtoCodec::encode(Timestamp::fromMicroseconds(sent), *point.mutable_read_time());
            if (!send(stream, out)) return grpc::Status::OK;
            out.clear();
            const bool settled = !relistening_ || currentSinceRelisten_;
            checkView(sent, context, settled);
            if (settled) relistening_ = false;
          }
          break;
        case 5:
          flush(out, target, sent);
          change(out, target, v1::TargetChange::CURRENT, tokenOf(sent));
          current = true;
          if (!awaitingRelisten_) currentSinceRelisten_ = true;
          break;
        case 6:  // RESET, and the target sent whole
          change(out, target, v1::TargetChange::RESET);
          for (const auto& [key, history] : documents_) {
            if (matches(history.back())) describe(out, target, key, history.back());
          }
          sent = version_;
          current = false;
          break;
        case 7:
          return grpc::Status(grpc::StatusCode::UNAVAILABLE, "cut");
      }
      if (!send(stream, out)) return grpc::Status::OK;
    }
    finished = true;
    return grpc::Status(grpc::StatusCode::UNAVAILABLE, "the script is over");
  }

  bool matches(const Entry& entry) const { return entry.exists && QueryMatcher::matches(query_, entry.fields); }

  void write(int id, bool exists, Map fields) {
    version_ += 1;
    documents_["tasks/d" + std::to_string(id)].push_back({version_, exists, std::move(fields)});
  }

  static void change(std::vector<v1::ListenResponse>& out, int target, v1::TargetChange::TargetChangeType type,
                     const std::string& token = {}) {
    auto& change = *out.emplace_back().mutable_target_change();
    change.set_target_change_type(type);
    change.add_target_ids(target);
    if (!token.empty()) change.set_resume_token(token);
  }

  // The document as the service describes a change of it to the target: its contents while it
  // matches, else its delete or its leaving the target.
  void describe(std::vector<v1::ListenResponse>& out, int target, const std::string& key, const Entry& entry) const {
    const auto name = documentsRoot(project) + "/" + key;
    if (matches(entry)) {
      auto& change = *out.emplace_back().mutable_document_change();
      change.mutable_document()->set_name(name);
      ProtoCodec::encodeFields(entry.fields, *change.mutable_document()->mutable_fields());
      ProtoCodec::encode(Timestamp::fromMicroseconds(entry.version), *change.mutable_document()->mutable_update_time());
      change.add_target_ids(target);
    } else if (!entry.exists) {
      auto& removed = *out.emplace_back().mutable_document_delete();
      removed.set_document(name);
      removed.add_removed_target_ids(target);
      ProtoCodec::encode(Timestamp::fromMicroseconds(entry.version), *removed.mutable_read_time());
    } else {
      auto& removed = *out.emplace_back().mutable_document_remove();
      removed.set_document(name);
      removed.add_removed_target_ids(target);
      ProtoCodec::encode(Timestamp::fromMicroseconds(entry.version), *removed.mutable_read_time());
    }
  }

  void flush(std::vector<v1::ListenResponse>& out, int target, std::int64_t& sent) const {
    for (const auto& [key, history] : documents_) {
      if (history.back().version > sent) describe(out, target, key, history.back());
    }
    sent = version_;
  }

  static bool send(grpc::ServerReaderWriter<v1::ListenResponse, v1::ListenRequest>* stream,
                   const std::vector<v1::ListenResponse>& out) {
    for (const auto& response : out) {
      if (!stream->Write(response)) return false;
    }
    return true;
  }

  // Once the client has heard the consistent point at `readTime`: its view is the query's
  // documents as the server held them then. Not `settled` (a listen refuted by a wrong count being
  // replaced), the view may lag, but keeps every document it showed at the last settled point that
  // the server still holds.
  void checkView(std::int64_t readTime, grpc::ServerContext* context, bool settled) {
    Database* const client = database.load();
    check(client != nullptr, "the client is known before it listens");
    const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (client->heardVersion() < readTime) {
      if (context->IsCancelled()) return;
      check(std::chrono::steady_clock::now() < ceiling, "the client hears a consistent point");
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    client->drainDeliveries();
    std::map<std::string, Map> expected;
    for (const auto& [key, history] : documents_) {
      const Entry* then = nullptr;
      for (const auto& entry : history) {
        if (entry.version <= readTime) then = &entry;
      }
      if (then && matches(*then)) expected.emplace(key, then->fields);
    }
    std::map<std::string, Map> shown;
    {
      std::lock_guard lock(events->mutex);
      if (events->snapshots.empty()) {
        check(!settled || expected.empty(), "a current target with documents raises an event");
        return;
      }
      for (const auto& document : events->snapshots.back().documents) shown.emplace(document.path.relative(), document.fields);
    }
    if (!settled) {
      for (const auto& [key, fields] : lastSettled_) {
        check(!expected.contains(key) || shown.contains(key), "a wrong count removes no document the server holds");
      }
      return;
    }
    check(shown == expected, "after a consistent point the view is the server's documents at its read time");
    lastSettled_ = std::move(shown);
  }

  const std::vector<std::uint8_t> steps_;
  const Query query_;
  std::size_t next_ = 0;
  bool awaitingRelisten_ = false;     // a wrong count sent; the client's new listen not yet answered
  bool relistening_ = false;          // until the consistent point after the new listen's CURRENT
  bool currentSinceRelisten_ = false;
  std::map<std::string, Map> lastSettled_;  // the view at the last settled consistent point
  std::int64_t version_ = 1'700'000'000'000'000;
  std::map<std::string, std::vector<Entry>> documents_;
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

namespace {

// One client listening to `query` on a server at `port` until `done`, moving the test clock on so
// that a reconnection's backoff never waits.
template <class Done>
void listenUntil(int port, const Query& query, Events& events, const std::function<void(Database&)>& opened,
                 Done done) {
  static int round = 0;
  auto clock = std::make_shared<Platform::TestClock>();
  Database database(DatabaseSettings{"http://127.0.0.1:" + std::to_string(port), project,
                                     Vorna::Fuzz::privateHome() / ("watch-" + std::to_string(++round))},
                    clock);
  opened(database);
  database.signIn({"u1", [](bool) { return std::string("token"); }});
  auto registration = database.listen(query, [&](const QuerySnapshot* snapshot, const CloudError*) {
    if (!snapshot) return;
    std::lock_guard lock(events.mutex);
    events.snapshots.push_back(*snapshot);
  });
  const auto ceiling = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < ceiling) {
    clock->advance(std::chrono::seconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  check(done(), "the script plays out");
  registration.remove();
  database.terminate();
}

template <class Service>
std::unique_ptr<grpc::Server> serve(Service& service, int& port) {
  grpc::ServerBuilder builder;
  builder.AddListeningPort("127.0.0.1:0", grpc::InsecureServerCredentials(), &port);
  builder.RegisterService(&service);
  auto server = builder.BuildAndStart();
  check(server && port != 0, "the scripted server listens");
  return server;
}

Query watchedQuery() {
  Query query{.collection = "tasks"};
  query.where("userID", Query::Operator::equal, "u1").orderBy("rank");
  return query;
}

void runRaw(const std::uint8_t* data, std::size_t size) {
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
  auto server = serve(service, port);
  const auto query = watchedQuery();
  Events events;
  // The client reconnects once it has read the whole first stream (at once, or after a backoff
  // the moving clock ends).
  listenUntil(port, query, events, [](Database&) {}, [&] { return service.calls.load() >= 2; });
  server->Shutdown(std::chrono::system_clock::now());
  server->Wait();
  checkSequence(query, events.snapshots);
}

void runModel(const std::uint8_t* data, std::size_t size) {
  const auto query = watchedQuery();
  ModelService service(std::vector<std::uint8_t>(data, data + std::min<std::size_t>(size, 256)), query);
  Events events;
  service.events = &events;
  int port = 0;
  auto server = serve(service, port);
  listenUntil(port, query, events, [&](Database& database) { service.database = &database; },
              [&] { return service.finished.load(); });
  server->Shutdown(std::chrono::system_clock::now());
  server->Wait();
  checkSequence(query, events.snapshots);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && (data[0] & 1) == 1) {
    runModel(data + 1, size - 1);
  } else {
    runRaw(data, size);
  }
  return 0;
}
