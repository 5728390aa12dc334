#include "platform/Cloud/Database.hpp"

#include "platform/Cloud/DeliveryStrand.hpp"
#include "platform/Cloud/FieldPath.hpp"
#include "platform/Cloud/LocalStore.hpp"
#include "platform/Cloud/ProtoCodec.hpp"
#include "platform/Cloud/QueryMatcher.hpp"
#include "platform/Cloud/TokenProvider.hpp"
#include "platform/Cloud/UpdateMask.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Concurrency/Task.hpp"
#include "platform/Concurrency/Waiter.hpp"
#include "platform/Log/Logger.hpp"

#include "google/firestore/v1/firestore.grpc.pb.h"

#include <grpcpp/grpcpp.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <fstream>
#include <future>
#include <map>
#include <mutex>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <thread>

namespace Platform::Cloud {

namespace v1 = google::firestore::v1;
using namespace std::chrono_literals;
using Code = CloudError::Code;

namespace {

const Logger& logger() {
  static const Logger instance("cloud.database");
  return instance;
}

constexpr std::size_t maximumBatchWrites = 200;
constexpr std::size_t maximumBatchBytes = 8 * 1024 * 1024;
constexpr auto standardReadDeadline = 10s;
constexpr auto commitDeadline = 30s;
constexpr auto idleStreamLinger = 60s;

CloudError errorOf(const grpc::Status& status) {
  return CloudError(static_cast<Code>(status.error_code()), status.error_message());
}

// Timestamps are kept to whole microseconds, as the service keeps them, so that a write does not
// come back from the server as a change.
void truncateTimes(Value& value) {
  if (auto* time = std::get_if<Timestamp>(&value.kind)) {
    *time = time->truncatedToMicroseconds();
  } else if (auto* array = std::get_if<Array>(&value.kind)) {
    for (auto& element : *array) {
      truncateTimes(element);
    }
  } else if (auto* map = std::get_if<Map>(&value.kind)) {
    for (auto& [key, element] : *map) {
      truncateTimes(element);
    }
  }
}

bool isLoopbackHost(const std::string& host) {
  return host == "127.0.0.1" || host == "localhost" || host == "[::1]" || host == "::1";
}

// A timer on the injected clock that runs `fire` unless cancelled first.
Async<void> fireAfter(ClockRef clock, Duration delay, std::function<void()> fire) {
  co_await clock->sleep(delay);
  fire();
}

Async<void> fetchToken(std::shared_ptr<TokenProvider> tokens, bool forceRefresh,
                       std::shared_ptr<std::promise<std::string>> promise) {
  try {
    auto fetching = tokens->idToken(forceRefresh);
    promise->set_value(co_await std::move(fetching));
  } catch (...) {
    promise->set_exception(std::current_exception());
  }
}

}  // namespace

DatabaseUser Database::userOf(std::shared_ptr<TokenProvider> tokens, std::string uid) {
  return {std::move(uid), [tokens = std::move(tokens)](bool forceRefresh) {
            auto promise = std::make_shared<std::promise<std::string>>();
            auto token = promise->get_future();
            auto task = spawn(fetchToken(tokens, forceRefresh, promise));
            return token.get();
          }};
}

struct Database::Impl : std::enable_shared_from_this<Impl> {
  struct Listener {
    int targetID = 0;
    bool isQuery = true;
    Query query;
    DocPath path;
    QueryCallback onQuery;
    DocumentCallback onDocument;
    // Held while the callback runs; remove() takes it, so no callback runs after remove() returns.
    std::recursive_mutex callMutex;
    bool active = true;
    // The view, under the database's mutex.
    bool delivered = false;
    std::map<std::string, DocumentSnapshot> last;
    std::set<std::string> membership;
    bool everCurrent = false;
    bool current = false;
    std::string resumeToken;
    // What the stream said since the last consistent point, applied only with it: the membership
    // as it will be (absent while unchanged) and the target's newest resume token. A stream that
    // ends before drops both, so the next one resumes from the last token applied.
    std::optional<std::set<std::string>> stagedMembership;
    std::string stagedToken;
    // The add and remove requests sent for the target on this stream that the service has not yet
    // answered (with ADD and REMOVE). Until it has, what the stream says of the target answers a
    // listen since replaced and is passed over.
    int pendingResponses = 0;
    std::uint64_t addedOnStream = 0;  // the stream (by its serial) this target was last added on
    // A count refuted the membership: the target is listened to again without a token, and the
    // membership and token applied stay until the consistent point after the new listen's CURRENT.
    bool relisten = false;

    // The membership as the stream has told it so far.
    const std::set<std::string>& heardMembership() const { return stagedMembership ? *stagedMembership : membership; }
    std::set<std::string>& staged() {
      if (!stagedMembership) {
        stagedMembership = membership;
      }
      return *stagedMembership;
    }
    void dropStaged() {
      stagedMembership.reset();
      stagedToken.clear();
    }
  };

  struct Subscriber {
    std::function<void(const WriteRejection&)> onRejected;
    std::function<void(std::size_t)> onCount;
    std::function<void(bool)> onReachability;
  };

  // A write waiting for its acknowledgement (a delete with a deadline).
  struct AckWaiter {
    std::shared_ptr<Waiter> waiter;
    std::optional<DeleteOutcome> outcome;
  };

  Impl(DatabaseSettings settings_, ClockRef clock_) : settings(std::move(settings_)), clock(std::move(clock_)) {
    makeChannel();
  }

  DatabaseSettings settings;
  ClockRef clock;
  std::shared_ptr<grpc::Channel> channel;
  std::unique_ptr<v1::Firestore::Stub> stub;
  DeliveryStrand strand;

  mutable std::mutex mutex;
  std::condition_variable changed;
  bool stopping = false;
  std::optional<DatabaseUser> user;
  std::uint64_t userGeneration = 0;
  std::unique_ptr<LocalStore> store;
  std::optional<std::filesystem::path> movedAside;
  std::optional<CloudError> storeProblem;  // why the last sign-in's store could not be opened
  std::map<int, std::shared_ptr<Listener>> listeners;
  int nextTargetID = 2;
  std::map<int, std::shared_ptr<Subscriber>> subscribers;
  int nextSubscriberID = 1;
  std::map<std::uint64_t, std::shared_ptr<AckWaiter>> ackWaiters;
  // A wait for the writes queued before it, from the oldest then queued to the newest.
  struct DrainWaiter {
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    std::shared_ptr<Waiter> waiter = std::make_shared<Waiter>();
    std::optional<PendingWritesOutcome::Kind> ended;
    std::vector<WriteRejection> refused;
  };
  std::vector<std::shared_ptr<DrainWaiter>> drainWaiters;
  std::vector<TaskHandle<void>> timers;
  bool online = false;
  bool knownOffline = false;
  bool backingOff = false;
  int backoffAttempt = 0;
  // The head batch the service took whose acknowledgement the store could not keep (the disk was
  // full), with the service's answer: kept again before anything is sent, and never sent again.
  struct Unrecorded {
    std::vector<QueuedWrite> batch;
    v1::CommitResponse response;
  };
  std::optional<Unrecorded> unrecorded;
  std::size_t singleWrites = 0;  // after a refusal, the writes still to send one at a time
  bool forceRefresh = false;
  std::int64_t heard = 0;
  // The listen stream, while open.
  std::mutex streamWriteMutex;
  grpc::ClientContext* streamContext = nullptr;
  grpc::ClientReaderWriter<v1::ListenRequest, v1::ListenResponse>* stream = nullptr;
  std::map<std::string, CachedDocument> watchBuffer;  // changes heard since the last consistent point
  std::uint64_t idleToken = 0;
  struct Call {
    std::thread thread;
    std::shared_ptr<std::atomic<bool>> done;
  };
  std::vector<Call> calls;                  // reads off the caller's executor
  std::set<grpc::ClientContext*> inFlight;  // unary and read calls, cancelled by terminate()

  // Registers a call's context for the call's lifetime, so that terminate() can cancel it.
  struct InFlight {
    Impl& impl;
    grpc::ClientContext& context;
    InFlight(Impl& impl_, grpc::ClientContext& context_) : impl(impl_), context(context_) {
      std::unique_lock lock(impl.mutex);
      if (impl.stopping) {
        context.TryCancel();
      }
      impl.inFlight.insert(&context);
    }
    ~InFlight() {
      std::unique_lock lock(impl.mutex);
      impl.inFlight.erase(&context);
    }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
  };
  std::thread pumpThread;
  std::thread listenThread;

  void start() {
    pumpThread = std::thread([self = this] { self->pumpLoop(); });
    listenThread = std::thread([self = this] { self->listenLoop(); });
  }

  void makeChannel() {
    auto url = settings.url;
    bool plaintext = false;
    if (url.starts_with("http://")) {
      url = url.substr(7);
      plaintext = true;
    } else if (url.starts_with("https://")) {
      url = url.substr(8);
    }
    while (!url.empty() && url.back() == '/') {
      url.pop_back();
    }
    const auto colon = url.rfind(':');
    const auto host = colon == std::string::npos ? url : url.substr(0, colon);
    if (colon == std::string::npos) {
      url += ":443";
    }
    grpc::ChannelArguments arguments;
    arguments.SetInt(GRPC_ARG_KEEPALIVE_TIME_MS, 30'000);
    arguments.SetInt(GRPC_ARG_KEEPALIVE_TIMEOUT_MS, 10'000);
    arguments.SetInt(GRPC_ARG_MAX_RECEIVE_MESSAGE_LENGTH, 64 * 1024 * 1024);
    std::shared_ptr<grpc::ChannelCredentials> credentials;
    if (plaintext) {
      if (!isLoopbackHost(host)) {
        // Plaintext only ever goes to this computer: anywhere else the tokens would travel in the clear.
        throw CloudError(Code::invalidArgument, "The database address \"" + settings.url +
                                                     "\" is plaintext to another computer; use https.");
      }
      credentials = grpc::InsecureChannelCredentials();
    } else {
      grpc::SslCredentialsOptions options;
      std::ifstream bundle("/etc/ssl/certs/ca-certificates.crt");
      std::stringstream roots;
      roots << bundle.rdbuf();
      options.pem_root_certs = roots.str();
      credentials = grpc::SslCredentials(options);
    }
    channel = grpc::CreateCustomChannel(url, credentials, arguments);
    stub = v1::Firestore::NewStub(channel);
  }

  void prepare(grpc::ClientContext& context, const std::string& token) const {
    context.AddMetadata("authorization", "Bearer " + token);
    context.AddMetadata("google-cloud-resource-prefix", databaseName(settings.projectID));
    context.AddMetadata("x-goog-request-params", "project_id=" + settings.projectID);
  }

  std::filesystem::path storeFolder(const std::string& uid) const {
    return settings.dataFolder / "cloud" / settings.projectID / uid;
  }

  // ---- lifecycle

  void cancelListenersLocked(const std::string& why) {
    for (auto& [id, listener] : listeners) {
      endListener(listener, CloudError(Code::cancelled, why));
    }
    listeners.clear();
    closeStreamLocked();
  }

  void endListener(const std::shared_ptr<Listener>& listener, CloudError error) {
    strand.post([listener, error = std::move(error)] {
      std::lock_guard call(listener->callMutex);
      if (!listener->active) {
        return;
      }
      listener->active = false;
      if (listener->onQuery) {
        listener->onQuery(nullptr, &error);
      } else if (listener->onDocument) {
        listener->onDocument(nullptr, &error);
      }
    });
  }

  void closeStreamLocked() {
    if (streamContext) {
      streamContext->TryCancel();
    }
  }

  void closeUserLocked(const std::string& why) {
    cancelListenersLocked(why);
    for (auto& [id, waiter] : ackWaiters) {
      waiter->outcome = DeleteOutcome{DeleteOutcome::Kind::stillQueued, std::nullopt};
      waiter->waiter->wake();
    }
    ackWaiters.clear();
    for (auto& drain : drainWaiters) {
      drain->ended = PendingWritesOutcome::Kind::storeClosed;
      drain->waiter->wake();
    }
    drainWaiters.clear();
    store.reset();
    user.reset();
    userGeneration += 1;
    unrecorded.reset();
    watchBuffer.clear();
    singleWrites = 0;
    countChangedLocked();  // nothing waits here without a store
    changed.notify_all();
  }

  void signIn(DatabaseUser next) {
    std::unique_lock lock(mutex);
    if (user && user->uid == next.uid) {
      user = std::move(next);
      changed.notify_all();
      return;
    }
    if (user) {
      closeUserLocked("The signed-in user changed.");
    }
    try {
      store = std::make_unique<LocalStore>(storeFolder(next.uid), settings.storeEnvironment);
    } catch (const CloudError& error) {
      // The store stays where it is, queue and all; the next sign-in tries it again.
      storeProblem = error;
      // The words name the data folder: private, as every path is.
      logger().error("The local store of the cloud database cannot be opened: {}", priv(error.description()));
      throw;
    }
    storeProblem.reset();
    movedAside = store->movedAsideTo();
    if (store->repaired()) {
      logger().error("The local store of the cloud database failed its checks and was repaired; what could not be "
                     "read is kept in its folder's \"lost\" folder");
    }
    if (movedAside) {
      logger().error("The local store of the cloud database could not be read; it was moved aside to {}",
                     priv(movedAside->string()));
    }
    user = std::move(next);
    userGeneration += 1;
    unrecorded.reset();
    forceRefresh = false;
    countChangedLocked();  // what the store kept from before waits again
    changed.notify_all();
  }

  void signOut() {
    std::unique_lock lock(mutex);
    storeProblem.reset();
    if (user) {
      closeUserLocked("The user signed out.");
    }
  }

  void terminate() {
    {
      std::unique_lock lock(mutex);
      if (stopping) {
        return;
      }
      if (user) {
        closeUserLocked("The database was terminated.");
      }
      stopping = true;
      for (auto& timer : timers) {
        timer.cancel();
      }
      timers.clear();
      closeStreamLocked();
      for (auto* context : inFlight) {
        context->TryCancel();
      }
      changed.notify_all();
    }
    if (pumpThread.joinable()) {
      pumpThread.join();
    }
    if (listenThread.joinable()) {
      listenThread.join();
    }
    std::vector<Call> finishing;
    {
      std::unique_lock lock(mutex);
      finishing.swap(calls);
    }
    for (auto& call : finishing) {
      call.thread.join();
    }
    strand.drain();
  }

  void deleteLocalData(const std::string& uid) {
    std::unique_lock lock(mutex);
    if (user && user->uid == uid && store) {
      throw CloudError(Code::failedPrecondition, "The local store of the signed-in user is still open.");
    }
    const auto folder = storeFolder(uid);
    // Every removal is tried and each one checked: a copy that stays must not go unnoticed
    // because a later removal succeeded.
    std::string failures;
    const auto remove = [&](const std::filesystem::path& path, const char* what) {
      std::error_code error;
      std::filesystem::remove_all(path, error);
      if (error) {
        logger().error("The cloud database's local data cannot be removed from {}: {}", priv(path.string()),
                       pub(error.message()));
        failures += (failures.empty() ? "" : "; ") + std::string(what) + ": " + error.message();
      }
    };
    for (const auto& copy : LocalStore::movedAsideCopies(folder)) {
      remove(copy, "a copy moved aside");
    }
    remove(folder, "the store");
    if (!failures.empty()) {
      throw CloudError(Code::internal, "The local store could not be removed whole (" + failures + ").");
    }
  }

  void addTimer(Duration delay, std::function<void()> fire) {
    std::erase_if(timers, [](const TaskHandle<void>& timer) { return timer.isFinished(); });
    timers.push_back(spawn(fireAfter(clock, delay, std::move(fire))));
  }

  // ---- the view of documents: server (or cache) documents plus this device's pending writes

  struct Working {
    bool exists = false;
    Map fields;
    bool pending = false;
  };

  void overlayPending(std::map<std::string, Working>& documents, const std::string& collection,
                      const std::optional<std::string>& onlyPath) const {
    for (const auto& write : store->queue()) {
      if (write.path.collection != collection) {
        continue;
      }
      const auto key = write.path.relative();
      if (onlyPath && key != *onlyPath) {
        continue;
      }
      auto& document = documents[key];
      if (write.mustExist && !document.exists) {
        continue;  // the service keeps nothing of a write to a document it does not hold
      }
      switch (write.kind) {
        case QueuedWrite::Kind::set:
          document.fields = write.fields;
          document.exists = true;
          break;
        case QueuedWrite::Kind::merge:
          if (!document.exists) {
            document.fields.clear();
          }
          UpdateMask::merge(document.fields, write.fields, write.mask);
          document.exists = true;
          break;
        case QueuedWrite::Kind::remove:
          document.exists = false;
          document.fields.clear();
          break;
      }
      document.pending = true;
    }
  }

  std::vector<DocumentSnapshot> finish(const Query& query, std::map<std::string, Working>& documents,
                                       bool fromCache) const {
    std::vector<DocumentSnapshot> out;
    for (auto& [key, document] : documents) {
      if (document.exists && QueryMatcher::matches(query, document.fields)) {
        out.push_back({DocPath::fromRelative(key), true, std::move(document.fields), document.pending, fromCache});
      }
    }
    std::sort(out.begin(), out.end(), [&](const DocumentSnapshot& a, const DocumentSnapshot& b) {
      return QueryMatcher::comesBefore(query, a.path.relative(), a.fields, b.path.relative(), b.fields);
    });
    if (query.limit && out.size() > static_cast<std::size_t>(*query.limit)) {
      out.resize(static_cast<std::size_t>(*query.limit));
    }
    return out;
  }

  std::vector<DocumentSnapshot> cacheQuery(const Query& query) const {
    std::map<std::string, Working> documents;
    for (auto& cached : store->cachedCollection(query.collection)) {
      if (cached.exists) {
        documents[cached.path.relative()] = {true, std::move(cached.fields), false};
      }
    }
    overlayPending(documents, query.collection, std::nullopt);
    return finish(query, documents, true);
  }

  DocumentSnapshot cacheDocument(const DocPath& path, bool fromCache) const {
    std::map<std::string, Working> documents;
    if (auto cached = store->cached(path); cached && cached->exists) {
      documents[path.relative()] = {true, std::move(cached->fields), false};
    }
    overlayPending(documents, path.collection, path.relative());
    DocumentSnapshot snapshot{path, false, {}, false, fromCache};
    if (const auto found = documents.find(path.relative()); found != documents.end()) {
      snapshot.exists = found->second.exists;
      snapshot.fields = std::move(found->second.fields);
      snapshot.hasPendingWrites = found->second.pending;
    }
    return snapshot;
  }

  // Under the mutex: recomputes a listener's view and posts an event when its data changed (or
  // when `first` allows the first one).
  void refresh(const std::shared_ptr<Listener>& listener, bool mayStart) {
    if (!store || !store->isOpen()) {
      return;  // a store the disk refused: the view stays as it was until the store opens again
    }
    const bool fromCache = !listener->current;
    if (!listener->isQuery) {
      auto snapshot = cacheDocument(listener->path, fromCache);
      if (listener->everCurrent && !listener->membership.contains(listener->path.relative()) &&
          !snapshot.hasPendingWrites) {
        snapshot.exists = false;
        snapshot.fields.clear();
      }
      const auto key = listener->path.relative();
      const auto before = listener->last.find(key);
      const bool same = listener->delivered && before != listener->last.end() &&
                        before->second.exists == snapshot.exists && before->second.fields == snapshot.fields &&
                        before->second.hasPendingWrites == snapshot.hasPendingWrites;
      if (listener->delivered ? same : !mayStart) {
        return;
      }
      // A flag-only change (the write was acknowledged) raises no event.
      if (listener->delivered && before != listener->last.end() && before->second.exists == snapshot.exists &&
          before->second.fields == snapshot.fields) {
        listener->last[key] = snapshot;
        return;
      }
      listener->delivered = true;
      listener->last[key] = snapshot;
      strand.post([listener, snapshot] {
        std::lock_guard call(listener->callMutex);
        if (listener->active) {
          listener->onDocument(&snapshot, nullptr);
        }
      });
      return;
    }
    std::vector<DocumentSnapshot> documents;
    if (listener->everCurrent) {
      std::map<std::string, Working> working;
      for (const auto& key : listener->membership) {
        if (auto cached = store->cached(DocPath::fromRelative(key)); cached && cached->exists) {
          working[key] = {true, std::move(cached->fields), false};
        }
      }
      overlayPending(working, listener->query.collection, std::nullopt);
      documents = finish(listener->query, working, fromCache);
    } else {
      documents = cacheQuery(listener->query);
      for (auto& document : documents) {
        document.isFromCache = true;
      }
    }
    if (!listener->delivered && !mayStart) {
      return;
    }
    QuerySnapshot snapshot;
    snapshot.isFromCache = fromCache;
    std::map<std::string, DocumentSnapshot> next;
    for (const auto& document : documents) {
      snapshot.hasPendingWrites = snapshot.hasPendingWrites || document.hasPendingWrites;
      next[document.path.relative()] = document;
      const auto before = listener->last.find(document.path.relative());
      if (!listener->delivered || before == listener->last.end()) {
        snapshot.changes.push_back({DocumentChange::Type::added, document});
      } else if (before->second.fields != document.fields) {
        snapshot.changes.push_back({DocumentChange::Type::modified, document});
      }
    }
    if (listener->delivered) {
      for (const auto& [key, document] : listener->last) {
        if (!next.contains(key)) {
          snapshot.changes.push_back({DocumentChange::Type::removed, document});
        }
      }
    }
    const bool first = !listener->delivered;
    listener->last = std::move(next);
    if (!first && snapshot.changes.empty()) {
      return;
    }
    listener->delivered = true;
    snapshot.documents = std::move(documents);
    strand.post([listener, snapshot = std::move(snapshot)] {
      std::lock_guard call(listener->callMutex);
      if (listener->active) {
        listener->onQuery(&snapshot, nullptr);
      }
    });
  }

  void refreshAll(bool mayStart) {
    for (auto& [id, listener] : listeners) {
      refresh(listener, mayStart);
    }
  }

  void refreshCollection(const std::string& collection) {
    for (auto& [id, listener] : listeners) {
      if ((listener->isQuery ? listener->query.collection : listener->path.collection) == collection) {
        refresh(listener, false);
      }
    }
  }

  // ---- writes

  // Appends the write and gives its batch id; `then` runs under the same lock (to wait for it).
  std::uint64_t queueWrite(QueuedWrite write, const std::function<void(std::uint64_t)>& then = {}) {
    std::unique_lock lock(mutex);
    if (!store) {
      throw noStoreError();
    }
    std::vector<QueuedWrite> writes{std::move(write)};
    store->append(writes);
    const auto batchID = writes.front().batchID;
    if (then) {
      then(batchID);
    }
    refreshAll(false);
    countChangedLocked();
    changed.notify_all();
    return batchID;
  }

  // Reports the documents with writes waiting: one written again before its first write was
  // answered (a title saved at each letter typed offline) is one.
  void countChangedLocked() {
    const auto count = store ? store->queuedDocumentCount() : 0;
    for (auto& [id, subscriber] : subscribers) {
      if (subscriber->onCount) {
        strand.post([subscriber, count] { subscriber->onCount(count); });
      }
    }
  }

  void reachabilityChangedLocked(bool reachable) {
    for (auto& [id, subscriber] : subscribers) {
      if (subscriber->onReachability) {
        strand.post([subscriber, reachable] { subscriber->onReachability(reachable); });
      }
    }
  }

  std::vector<QueuedWrite> headBatchLocked() const {
    std::vector<QueuedWrite> batch;
    std::size_t bytes = 0;
    const auto limit = singleWrites > 0 ? 1 : maximumBatchWrites;
    for (const auto& write : store->queue()) {
      const auto size = write.encodedSize;  // the store's record of it, made as it was queued
      if (batch.size() >= limit || (!batch.empty() && bytes + size > maximumBatchBytes)) {
        break;
      }
      bytes += size;
      batch.push_back(write);
    }
    return batch;
  }

  v1::CommitRequest commitRequest(const std::vector<QueuedWrite>& batch) const {
    v1::CommitRequest request;
    request.set_database(databaseName(settings.projectID));
    for (const auto& write : batch) {
      auto& wire = *request.add_writes();
      if (write.kind == QueuedWrite::Kind::remove) {
        wire.set_delete_(write.path.name(settings.projectID));
        continue;
      }
      auto& document = *wire.mutable_update();
      document.set_name(write.path.name(settings.projectID));
      ProtoCodec::encodeFields(write.fields, *document.mutable_fields());
      if (write.kind == QueuedWrite::Kind::merge) {
        for (const auto& path : write.mask) {
          wire.mutable_update_mask()->add_field_paths(path);
        }
      }
      if (write.mustExist) {
        wire.mutable_current_document()->set_exists(true);
      }
    }
    return request;
  }

  void pumpLoop() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stopping || (store && user && !store->queue().empty() && !backingOff); });
      if (stopping) {
        return;
      }
      // Sent again, the batch would put its contents back over whatever other computers wrote
      // since the service took it. (After a restart only the queue is left, and it goes again.)
      if (unrecorded) {
        try {
          acknowledgeLocked(unrecorded->batch, unrecorded->response);
          unrecorded.reset();
        } catch (const CloudError& error) {
          logger().error("An acknowledged write cannot be recorded: {}", priv(error.description()));
          backOffLocked();
        }
        continue;
      }
      const auto batch = headBatchLocked();
      const auto request = commitRequest(batch);
      const auto generation = userGeneration;
      auto tokenSource = user->idToken;
      const bool refresh = std::exchange(forceRefresh, false);
      lock.unlock();
      v1::CommitResponse response;
      grpc::Status status;
      try {
        const auto token = tokenSource(refresh);
        grpc::ClientContext context;
        prepare(context, token);
        context.set_deadline(std::chrono::system_clock::now() + commitDeadline);
        const InFlight tracked(*this, context);
        status = stub->Commit(&context, request, &response);
      } catch (const std::exception& error) {
        status = grpc::Status(grpc::StatusCode::UNAVAILABLE, std::string("No ID token: ") + error.what());
      }
      lock.lock();
      if (stopping) {
        return;
      }
      if (generation != userGeneration || !store) {
        continue;  // another user's store now; the batch stays in its own store, resent later
      }
      if (status.ok()) {
        try {
          acknowledgeLocked(batch, response);
        } catch (const CloudError& error) {
          // The store cannot keep the acknowledgement (the disk is full): the batch stays queued,
          // and the acknowledgement is kept once the disk has room, before anything else is sent.
          logger().error("An acknowledged write cannot be recorded: {}", priv(error.description()));
          unrecorded = Unrecorded{batch, response};
          backOffLocked();
        }
        continue;
      }
      const auto error = errorOf(status);
      if (CloudError::isRetryable(error.code())) {
        if (error.code() == Code::unauthenticated && !refresh) {
          forceRefresh = true;
          continue;
        }
        goOfflineLocked();
        backOffLocked();
        continue;
      }
      if (batch.size() > 1 && singleWrites == 0) {
        singleWrites = batch.size();  // resend write by write: only the refused one is dropped
        continue;
      }
      rejectLocked(batch.front(), error);
    }
  }

  void backOffLocked() {
    backingOff = true;
    const auto base = std::min<Duration>(Duration(60s), Duration(1s) * (1LL << std::min(backoffAttempt, 6)));
    backoffAttempt += 1;
    static thread_local std::mt19937 random{std::random_device{}()};
    const auto jittered = Duration(static_cast<Duration::rep>(
        static_cast<double>(base.count()) * std::uniform_real_distribution<double>(0.5, 1.0)(random)));
    addTimer(jittered, [weak = weak_from_this()] {
      if (auto self = weak.lock()) {
        std::unique_lock lock(self->mutex);
        self->backingOff = false;
        self->changed.notify_all();
      }
    });
  }

  void goOfflineLocked() {
    online = false;
    if (!knownOffline) reachabilityChangedLocked(false);
    knownOffline = true;
    for (auto& [id, listener] : listeners) {
      if (!listener->delivered) {
        refresh(listener, true);
      }
    }
  }

  void wentOnlineLocked() {
    online = true;
    if (knownOffline) reachabilityChangedLocked(true);
    knownOffline = false;
    backoffAttempt = 0;
  }

  // Records the batch's acknowledgement in one synced write; throws CloudError(unavailable) when
  // the store cannot keep it (the batch then stays queued).
  void acknowledgeLocked(const std::vector<QueuedWrite>& batch, const v1::CommitResponse& response) {
    const auto commitTime = ProtoCodec::decode(response.commit_time());
    // Each write's document as the service now holds it, a later write of the batch building on
    // an earlier one.
    std::vector<CachedDocument> reckoned;
    std::map<std::string, CachedDocument> latest;
    std::vector<std::uint64_t> batchIDs;
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const auto& write = batch[i];
      const auto updateTime = static_cast<int>(i) < response.write_results_size()
                                  ? ProtoCodec::decode(response.write_results(static_cast<int>(i)).update_time())
                                  : commitTime;
      // A set replaces the whole document: only a merge or a delete needs what the cache held.
      std::optional<CachedDocument> cached;
      if (write.kind != QueuedWrite::Kind::set) {
        const auto earlier = latest.find(write.path.relative());
        cached = earlier != latest.end() ? std::optional(earlier->second) : store->cached(write.path);
      }
      CachedDocument next{write.path, true, {}, updateTime, commitTime};
      switch (write.kind) {
        case QueuedWrite::Kind::set:
          next.fields = write.fields;
          break;
        case QueuedWrite::Kind::merge:
          next.fields = cached && cached->exists ? cached->fields : Map{};
          UpdateMask::merge(next.fields, write.fields, write.mask);
          break;
        case QueuedWrite::Kind::remove:
          next.exists = false;
          next.fields = cached ? cached->fields : Map{};
          break;
      }
      latest.insert_or_assign(write.path.relative(), next);
      reckoned.push_back(std::move(next));
      batchIDs.push_back(write.batchID);
    }
    std::vector<CachedDocument> documents;
    for (auto& [key, document] : latest) {
      documents.push_back(document);
    }
    store->acknowledge(batchIDs, documents);
    wentOnlineLocked();
    heard = std::max(heard, commitTime.microseconds());
    for (std::size_t i = 0; i < batch.size(); ++i) {
      const auto& write = batch[i];
      const auto& next = reckoned[i];
      for (auto& [id, listener] : listeners) {
        if (next.exists) {
          // A query follows its own collection only: another collection's document with the same
          // owner is no member of it.
          const bool member = listener->isQuery ? write.path.collection == listener->query.collection &&
                                                      QueryMatcher::matches(listener->query, next.fields)
                                                : listener->path == write.path;
          if (member) {
            listener->membership.insert(write.path.relative());
            if (listener->stagedMembership) {
              listener->stagedMembership->insert(write.path.relative());
            }
          }
        } else {
          listener->membership.erase(write.path.relative());
          if (listener->stagedMembership) {
            listener->stagedMembership->erase(write.path.relative());
          }
        }
      }
      settleLocked(write.batchID, DeleteOutcome{DeleteOutcome::Kind::acknowledged, std::nullopt});
      if (singleWrites > 0) {
        singleWrites -= 1;
      }
    }
    refreshAll(false);
    countChangedLocked();
  }

  void rejectLocked(const QueuedWrite& write, const CloudError& error) {
    const WriteRejection rejection{write.path, error, write.mustExist};
    if (rejection.documentWasGone()) {
      logger().info("A write to a {} record the service no longer holds was dropped, {}", pub(write.path.collection),
                    priv(write.path.id));
    } else {
      logger().error("The cloud database refused a write to a {} record, {} (code {}): {}", pub(write.path.collection),
                     priv(write.path.id), pub(static_cast<int>(error.code())), pub(error.description()));
    }
    store->removeQueued(write.batchID);
    if (singleWrites > 0) {
      singleWrites -= 1;
    }
    for (auto& drain : drainWaiters) {
      if (write.batchID >= drain->first && write.batchID <= drain->last) {
        drain->refused.push_back(rejection);
      }
    }
    settleLocked(write.batchID, DeleteOutcome{DeleteOutcome::Kind::rejected, error});
    for (auto& [id, subscriber] : subscribers) {
      if (subscriber->onRejected) {
        strand.post([subscriber, rejection] { subscriber->onRejected(rejection); });
      }
    }
    refreshAll(false);
    countChangedLocked();
  }

  void settleLocked(std::uint64_t batchID, DeleteOutcome outcome) {
    if (const auto found = ackWaiters.find(batchID); found != ackWaiters.end()) {
      found->second->outcome = std::move(outcome);
      found->second->waiter->wake();
      ackWaiters.erase(found);
    }
    const auto oldest = store->queue().empty() ? UINT64_MAX : store->queue().front().batchID;
    std::erase_if(drainWaiters, [&](const std::shared_ptr<DrainWaiter>& drain) {
      if (drain->last < oldest) {
        drain->ended = PendingWritesOutcome::Kind::answered;
        drain->waiter->wake();
        return true;
      }
      return false;
    });
  }

  // ---- reads

  template <class T>
  Async<T> offThread(std::function<T()> work) {
    auto waiter = std::make_shared<Waiter>();
    auto result = std::make_shared<std::optional<T>>();
    auto failure = std::make_shared<std::exception_ptr>();
    {
      std::unique_lock lock(mutex);
      if (stopping) {
        throw CloudError(Code::cancelled, "The database was terminated.");
      }
      for (auto it = calls.begin(); it != calls.end();) {
        if (it->done->load()) {
          it->thread.join();
          it = calls.erase(it);
        } else {
          ++it;
        }
      }
      auto done = std::make_shared<std::atomic<bool>>(false);
      calls.push_back({std::thread([work = std::move(work), waiter, result, failure, done] {
                         try {
                           *result = work();
                         } catch (...) {
                           *failure = std::current_exception();
                         }
                         waiter->wake();
                         done->store(true);
                       }),
                       done});
    }
    const bool woken = co_await waiter->wait();
    if (!woken) {
      throw CancellationError();
    }
    if (*failure) {
      std::rethrow_exception(*failure);
    }
    co_return std::move(**result);
  }

  bool isKnownOffline() const {
    std::unique_lock lock(mutex);
    return knownOffline;
  }

  // Under the mutex: why nothing can be read or written now.
  CloudError noStoreError() const {
    if (storeProblem && !user) {
      return *storeProblem;
    }
    return CloudError(Code::unauthenticated, "No user is signed in to the cloud database.");
  }

  // Under the mutex.
  void requireStore() const {
    if (!store) {
      throw noStoreError();
    }
  }

  // The ID token of the signed-in user and the user generation a read started in.
  std::pair<std::string, std::uint64_t> tokenAndGeneration() {
    std::unique_lock lock(mutex);
    if (!user || !store) {
      throw noStoreError();
    }
    auto source = user->idToken;
    const auto generation = userGeneration;
    lock.unlock();
    return {source(false), generation};
  }

  // Under the mutex, once a read is answered: it answers only for the user it was started for.
  void requireSameUserLocked(std::uint64_t generation) const {
    if (generation != userGeneration || !store) {
      throw CloudError(Code::cancelled, "The signed-in user changed during the read.");
    }
  }

  QuerySnapshot runQuery(const Query& query, Duration deadline) {
    const auto [token, generation] = tokenAndGeneration();
    v1::RunQueryRequest request;
    request.set_parent(documentsRoot(settings.projectID));
    ProtoCodec::encode(query, *request.mutable_structured_query());
    grpc::ClientContext context;
    prepare(context, token);
    context.set_deadline(std::chrono::system_clock::now() + deadline);
    const InFlight tracked(*this, context);
    auto reader = stub->RunQuery(&context, request);
    v1::RunQueryResponse response;
    std::vector<CachedDocument> found;
    Timestamp readTime;
    while (reader->Read(&response)) {
      if (response.has_read_time()) {
        readTime = std::max(readTime, ProtoCodec::decode(response.read_time()));
      }
      if (response.has_document()) {
        found.push_back({DocPath::fromName(response.document().name(), settings.projectID), true,
                         ProtoCodec::decodeFields(response.document().fields()),
                         ProtoCodec::decode(response.document().update_time()), {}});
      }
    }
    const auto status = reader->Finish();
    std::unique_lock lock(mutex);
    requireSameUserLocked(generation);
    if (!status.ok()) {
      if (status.error_code() == grpc::StatusCode::UNAVAILABLE ||
          status.error_code() == grpc::StatusCode::DEADLINE_EXCEEDED) {
        goOfflineLocked();
      }
      throw errorOf(status);
    }
    wentOnlineLocked();
    heard = std::max(heard, readTime.microseconds());
    std::set<std::string> returned;
    for (auto& document : found) {
      document.version = readTime;
      returned.insert(document.path.relative());
    }
    auto stored = cacheAnswerLocked(found);
    QuerySnapshot snapshot;
    if (!query.limit) {
      std::vector<CachedDocument> gone;
      std::set<std::string> pending;
      for (const auto& write : store->queue()) {
        pending.insert(write.path.relative());
      }
      for (const auto& key : store->cachedPaths(query.collection)) {
        if (returned.contains(key) || pending.contains(key)) {
          continue;
        }
        auto cached = store->cached(DocPath::fromRelative(key));
        // What the cache learnt after the read's time (heard on a listener, or a write of
        // ours acknowledged during a slow read) is newer than the answer: no evidence of anything.
        if (!cached || cached->version > readTime || !QueryMatcher::matches(query, cached->fields)) {
          continue;
        }
        snapshot.vanished.push_back({cached->path, false, cached->fields, false, false});
        if (cached->exists) {
          cached->exists = false;
          cached->version = readTime;
          gone.push_back(std::move(*cached));
        }
      }
      stored += cacheAnswerLocked(gone);
    }
    std::map<std::string, Working> working;
    for (auto& document : found) {
      working[document.path.relative()] = {true, std::move(document.fields), false};
    }
    overlayPending(working, query.collection, std::nullopt);
    snapshot.documents = finish(query, working, false);
    for (const auto& document : snapshot.documents) {
      snapshot.hasPendingWrites = snapshot.hasPendingWrites || document.hasPendingWrites;
      snapshot.changes.push_back({DocumentChange::Type::added, document});
    }
    // The read wrote only its own collection's cache, and listeners see nothing new when it
    // stored nothing.
    if (stored > 0) {
      refreshCollection(query.collection);
    }
    return snapshot;
  }

  // Under the mutex: caches a read's answer, giving how many documents it stored. An answer the
  // disk refuses is still given to the reader, and a later read or the listeners bring it again.
  std::size_t cacheAnswerLocked(const std::vector<CachedDocument>& documents) {
    try {
      return store->putCached(documents);
    } catch (const CloudError& error) {
      logger().error("A read's answer cannot be kept in the local store: {}", priv(error.description()));
      return 0;
    }
  }

  DocumentSnapshot batchGet(const DocPath& path, Duration deadline) {
    const auto [token, generation] = tokenAndGeneration();
    v1::BatchGetDocumentsRequest request;
    request.set_database(databaseName(settings.projectID));
    request.add_documents(path.name(settings.projectID));
    grpc::ClientContext context;
    prepare(context, token);
    context.set_deadline(std::chrono::system_clock::now() + deadline);
    const InFlight tracked(*this, context);
    auto reader = stub->BatchGetDocuments(&context, request);
    v1::BatchGetDocumentsResponse response;
    std::optional<CachedDocument> result;
    while (reader->Read(&response)) {
      const auto readTime = ProtoCodec::decode(response.read_time());
      if (response.has_found()) {
        result = CachedDocument{path, true, ProtoCodec::decodeFields(response.found().fields()),
                                ProtoCodec::decode(response.found().update_time()), readTime};
      } else {
        result = CachedDocument{path, false, {}, {}, readTime};
      }
    }
    const auto status = reader->Finish();
    std::unique_lock lock(mutex);
    requireSameUserLocked(generation);
    if (!status.ok() || !result) {
      if (status.error_code() == grpc::StatusCode::UNAVAILABLE ||
          status.error_code() == grpc::StatusCode::DEADLINE_EXCEEDED) {
        goOfflineLocked();
      }
      throw status.ok() ? CloudError(Code::internal, "The server sent no answer for the document.") : errorOf(status);
    }
    wentOnlineLocked();
    heard = std::max(heard, result->version.microseconds());
    if (!result->exists) {
      if (auto cached = store->cached(path)) {
        result->fields = cached->fields;  // the last contents stay as evidence
      }
    }
    cacheAnswerLocked({*result});
    std::map<std::string, Working> working;
    if (result->exists) {
      working[path.relative()] = {true, result->fields, false};
    }
    overlayPending(working, path.collection, path.relative());
    DocumentSnapshot snapshot{path, false, {}, false, false};
    if (const auto found = working.find(path.relative()); found != working.end()) {
      snapshot.exists = found->second.exists;
      snapshot.fields = found->second.fields;
      snapshot.hasPendingWrites = found->second.pending;
    }
    refreshAll(false);
    return snapshot;
  }

  // ---- the listen stream

  // Under the mutex: the add request of a listener about to be sent on the open stream, counted
  // until the service answers it. A listen without a token is answered with the whole membership,
  // which replaces the one applied at the consistent point after its CURRENT.
  v1::ListenRequest addTargetLocked(Listener& listener) {
    listener.pendingResponses += 1;
    listener.addedOnStream = streamSerial;
    if (listener.relisten || listener.resumeToken.empty()) {
      listener.stagedMembership.emplace();
    }
    return addTarget(listener);
  }

  v1::ListenRequest addTarget(const Listener& listener) const {
    v1::ListenRequest request;
    request.set_database(databaseName(settings.projectID));
    auto& target = *request.mutable_add_target();
    target.set_target_id(listener.targetID);
    if (listener.isQuery) {
      auto& query = *target.mutable_query();
      query.set_parent(documentsRoot(settings.projectID));
      ProtoCodec::encode(listener.query, *query.mutable_structured_query());
    } else {
      target.mutable_documents()->add_documents(listener.path.name(settings.projectID));
    }
    if (!listener.resumeToken.empty() && !listener.relisten) {
      target.set_resume_token(listener.resumeToken);
    }
    return request;
  }

  void sendOnStream(const v1::ListenRequest& request) {
    std::lock_guard write(streamWriteMutex);
    if (stream) {
      stream->Write(request);
    }
  }

  void listenLoop() {
    int failures = 0;
    int refusals = 0;  // streams in a row closed because the store refused what they said
    for (;;) {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return stopping || (user && store && !listeners.empty() && !backingOffStream); });
      if (stopping) {
        return;
      }
      const auto generation = userGeneration;
      auto tokenSource = user->idToken;
      const bool refreshToken = std::exchange(forceStreamRefresh, false);
      lock.unlock();
      std::string token;
      try {
        token = tokenSource(refreshToken);
      } catch (const std::exception& error) {
        logger().error("The listen stream has no ID token: {}", priv(std::string(error.what())));
      }
      grpc::ClientContext context;
      prepare(context, token);
      auto opened = stub->Listen(&context);
      bool answered = false;
      {
        std::lock_guard write(streamWriteMutex);
        lock.lock();
        if (stopping || generation != userGeneration) {
          lock.unlock();
          context.TryCancel();
        } else {
          streamContext = &context;
          stream = opened.get();
          streamSerial += 1;
          watchBuffer.clear();
          for (auto& [id, listener] : listeners) {
            listener->current = false;
            listener->dropStaged();
            listener->pendingResponses = 0;
            opened->Write(addTargetLocked(*listener));
          }
          lock.unlock();
        }
      }
      v1::ListenResponse response;
      while (opened->Read(&response)) {
        lock.lock();
        if (!answered) {
          answered = true;
          failures = 0;
          wentOnlineLocked();
        }
        if (generation == userGeneration && !cacheRefused) {
          try {
            handleLocked(response);
          } catch (const std::exception& error) {
            // A response we cannot read (a name outside the database, say) is dropped, not fatal.
            logger().error("A listen response could not be read: {}", priv(std::string(error.what())));
          }
        }
        auto sending = std::move(outgoing);
        outgoing.clear();
        lock.unlock();
        // Sent outside the lock: the stream's write lock is always taken before ours.
        for (const auto& request : sending) {
          sendOnStream(request);
        }
      }
      {
        std::lock_guard write(streamWriteMutex);
        lock.lock();
        stream = nullptr;
        streamContext = nullptr;
        lock.unlock();
      }
      const auto status = opened->Finish();
      lock.lock();
      for (auto& [id, listener] : listeners) {
        listener->current = false;
      }
      if (stopping) {
        return;
      }
      if (status.error_code() == grpc::StatusCode::UNAUTHENTICATED) {
        forceStreamRefresh = true;
      }
      if (std::exchange(cacheRefused, false) && generation == userGeneration) {
        refusals += 1;
        failures = refusals;  // the store refused what it said: heard again after the backoff
      } else if (status.error_code() == grpc::StatusCode::CANCELLED || generation != userGeneration) {
        continue;  // closed on purpose: idle, or another user
      } else if (!answered) {
        failures += 1;
        goOfflineLocked();
      } else {
        refusals = 0;
      }
      // A stream that had answered reconnects at once; failing attempts back off.
      if (failures > 0) {
        backingOffStream = true;
        const auto base = std::min<Duration>(Duration(60s), Duration(1s) * (1LL << std::min(failures - 1, 6)));
        addTimer(base, [weak = weak_from_this()] {
          if (auto self = weak.lock()) {
            std::unique_lock relock(self->mutex);
            self->backingOffStream = false;
            self->changed.notify_all();
          }
        });
      }
    }
  }
  bool backingOffStream = false;
  bool forceStreamRefresh = false;
  std::uint64_t streamSerial = 0;  // counts the listen streams opened
  bool cacheRefused = false;       // the store refused what this stream said: it is closed
  std::vector<v1::ListenRequest> outgoing;  // requests the handling of a response asks for

  std::shared_ptr<Listener> listenerFor(int targetID) const {
    const auto found = listeners.find(targetID);
    return found == listeners.end() ? nullptr : found->second;
  }

  // The listener whose requests the service has answered, so that what the stream says of its
  // target belongs to its latest listen.
  std::shared_ptr<Listener> answeredListenerFor(int targetID) const {
    auto listener = listenerFor(targetID);
    return listener && listener->pendingResponses == 0 ? listener : nullptr;
  }

  void handleLocked(const v1::ListenResponse& response) {
    switch (response.response_type_case()) {
      case v1::ListenResponse::kTargetChange: {
        const auto& change = response.target_change();
        if (change.target_ids_size() == 0) {
          if (change.target_change_type() == v1::TargetChange::NO_CHANGE && change.has_read_time()) {
            consistentPointLocked(change);
          }
          return;
        }
        for (const int id : change.target_ids()) {
          const auto listener = listenerFor(id);
          if (!listener) {
            continue;
          }
          const auto type = change.target_change_type();
          if (type == v1::TargetChange::REMOVE && change.has_cause() && change.cause().code() != 0) {
            listeners.erase(id);
            endListener(listener, CloudError(static_cast<Code>(change.cause().code()), change.cause().message()));
            continue;
          }
          if (type == v1::TargetChange::ADD || type == v1::TargetChange::REMOVE) {
            listener->pendingResponses = std::max(0, listener->pendingResponses - 1);
            continue;
          }
          if (listener->pendingResponses > 0) {
            continue;  // of a listen since replaced: its CURRENT and token are not the new one's
          }
          if (!change.resume_token().empty()) {
            listener->stagedToken = change.resume_token();
          }
          switch (type) {
            case v1::TargetChange::CURRENT:
              listener->current = true;
              break;
            case v1::TargetChange::RESET:
              // The resend replaces the membership at the next consistent point; until then the
              // view keeps what it had, and a cut leaves membership and token as they were.
              listener->stagedMembership.emplace();
              listener->current = false;
              break;
            default:
              break;
          }
        }
        return;
      }
      case v1::ListenResponse::kDocumentChange: {
        const auto& change = response.document_change();
        const auto path = DocPath::fromName(change.document().name(), settings.projectID);
        watchBuffer[path.relative()] = {path, true, ProtoCodec::decodeFields(change.document().fields()),
                                        ProtoCodec::decode(change.document().update_time()), {}};
        for (const int id : change.target_ids()) {
          if (const auto listener = answeredListenerFor(id)) {
            listener->staged().insert(path.relative());
          }
        }
        for (const int id : change.removed_target_ids()) {
          if (const auto listener = answeredListenerFor(id)) {
            listener->staged().erase(path.relative());
          }
        }
        return;
      }
      case v1::ListenResponse::kDocumentDelete: {
        const auto& change = response.document_delete();
        const auto path = DocPath::fromName(change.document(), settings.projectID);
        CachedDocument deletion{path, false, {}, {}, ProtoCodec::decode(change.read_time())};
        if (const auto buffered = watchBuffer.find(path.relative()); buffered != watchBuffer.end()) {
          deletion.fields = buffered->second.fields;
        } else if (auto cached = store->isOpen() ? store->cached(path) : std::nullopt) {
          deletion.fields = cached->fields;
        }
        watchBuffer[path.relative()] = std::move(deletion);
        for (auto& [id, listener] : listeners) {
          if (listener->pendingResponses == 0 && listener->heardMembership().contains(path.relative())) {
            listener->staged().erase(path.relative());
          }
        }
        return;
      }
      case v1::ListenResponse::kDocumentRemove: {
        const auto& change = response.document_remove();
        const auto path = DocPath::fromName(change.document(), settings.projectID);
        for (const int id : change.removed_target_ids()) {
          if (const auto listener = answeredListenerFor(id)) {
            listener->staged().erase(path.relative());
          }
        }
        return;
      }
      case v1::ListenResponse::kFilter: {
        const auto& filter = response.filter();
        const auto listener = answeredListenerFor(filter.target_id());
        if (!listener) {
          return;
        }
        std::set<std::string> expected = listener->heardMembership();
        for (const auto& [key, document] : watchBuffer) {
          if (!document.exists) {
            expected.erase(key);
          }
        }
        if (static_cast<int>(expected.size()) != filter.count()) {
          // Our membership went wrong: listen again from scratch, without a token. What the
          // stream still says of the old listen (its CURRENT, its token) is passed over until the
          // service answered both requests, and the view keeps the membership and token applied
          // until the consistent point after the new listen's CURRENT.
          listener->relisten = true;
          listener->stagedToken.clear();
          listener->current = false;
          v1::ListenRequest remove;
          remove.set_database(databaseName(settings.projectID));
          remove.set_remove_target(listener->targetID);
          listener->pendingResponses += 1;
          outgoing.push_back(remove);
          outgoing.push_back(addTargetLocked(*listener));
        }
        return;
      }
      default:
        return;
    }
  }

  void consistentPointLocked(const v1::TargetChange& change) {
    const auto readTime = ProtoCodec::decode(change.read_time());
    std::vector<CachedDocument> documents;
    documents.reserve(watchBuffer.size());
    for (auto& [key, document] : watchBuffer) {
      document.version = readTime;
      documents.push_back(std::move(document));
    }
    watchBuffer.clear();
    try {
      store->putCached(documents);
    } catch (const CloudError& error) {
      // The disk refused what the stream said: none of it is applied, memberships and tokens stay
      // as they were, and the stream is opened again after the backoff, resuming from the last
      // token applied, so the service says it again.
      logger().error("Changes heard on the listen stream cannot be kept: {}", priv(error.description()));
      for (auto& [id, listener] : listeners) {
        listener->dropStaged();
        listener->current = false;
      }
      cacheRefused = true;
      closeStreamLocked();
      return;
    }
    heard = std::max(heard, readTime.microseconds());
    for (auto& [id, listener] : listeners) {
      // A target not yet current (a RESET's resend under way) keeps what it heard for the
      // consistent point after its CURRENT: taken now, its half-sent membership would read as
      // removals.
      if (listener->current) {
        if (listener->stagedMembership) {
          listener->membership = std::move(*listener->stagedMembership);
        }
        if (!listener->stagedToken.empty()) {
          listener->resumeToken = listener->stagedToken;
        }
        listener->dropStaged();
        listener->relisten = false;
        if (!change.resume_token().empty()) {
          listener->resumeToken = change.resume_token();
        }
      }
      if (listener->current) {
        listener->everCurrent = true;
      }
      refresh(listener, listener->current);
    }
  }

  // ---- registrations

  Registration addListener(std::shared_ptr<Listener> listener) {
    std::unique_lock lock(mutex);
    if (!store) {
      endListener(listener, noStoreError());
      return Registration();
    }
    listener->targetID = nextTargetID;
    nextTargetID += 2;
    listeners[listener->targetID] = listener;
    idleToken += 1;
    // The first event may come from a cache that holds something, or at once when offline.
    const bool fromCache =
        knownOffline || (store->isOpen() && (listener->isQuery ? !cacheQuery(listener->query).empty()
                                                               : store->cached(listener->path).has_value()));
    refresh(listener, fromCache);
    changed.notify_all();
    lock.unlock();
    {
      // Under both locks, as the stream's opening adds every target: added there already, the
      // target is not added twice, and every add sent is counted on the stream it went on.
      std::lock_guard write(streamWriteMutex);
      lock.lock();
      if (stream && listeners.contains(listener->targetID) && listener->addedOnStream != streamSerial) {
        stream->Write(addTargetLocked(*listener));
      }
      lock.unlock();
    }
    return Registration([weak = weak_from_this(), listener] {
      {
        std::lock_guard call(listener->callMutex);
        listener->active = false;
      }
      if (auto self = weak.lock()) {
        self->removeListener(listener);
      }
    });
  }

  void removeListener(const std::shared_ptr<Listener>& listener) {
    std::unique_lock lock(mutex);
    if (listeners.erase(listener->targetID) == 0) {
      return;
    }
    v1::ListenRequest request;
    request.set_database(databaseName(settings.projectID));
    request.set_remove_target(listener->targetID);
    if (listeners.empty() && !stopping) {
      const auto token = ++idleToken;
      addTimer(idleStreamLinger, [weak = weak_from_this(), token] {
        if (auto self = weak.lock()) {
          std::unique_lock relock(self->mutex);
          if (self->idleToken == token && self->listeners.empty()) {
            self->closeStreamLocked();
          }
        }
      });
    }
    const bool open = stream != nullptr;
    lock.unlock();
    if (open) {
      sendOnStream(request);
    }
  }

  Subscription addSubscriber(std::shared_ptr<Subscriber> subscriber) {
    std::unique_lock lock(mutex);
    const int id = nextSubscriberID++;
    subscribers[id] = std::move(subscriber);
    return Subscription([weak = weak_from_this(), id] {
      if (auto self = weak.lock()) {
        std::unique_lock relock(self->mutex);
        self->subscribers.erase(id);
      }
    });
  }
};

Database::Database(DatabaseSettings settings, ClockRef clock)
    : impl_(std::make_shared<Impl>(std::move(settings), std::move(clock))) {
  impl_->start();
}

Database::~Database() { terminate(); }

void Database::signIn(DatabaseUser user) { impl_->signIn(std::move(user)); }
void Database::signOut() { impl_->signOut(); }
void Database::terminate() { impl_->terminate(); }
void Database::deleteLocalData(const std::string& uid) { impl_->deleteLocalData(uid); }

std::optional<std::filesystem::path> Database::storeMovedAside() const {
  std::unique_lock lock(impl_->mutex);
  return impl_->movedAside;
}

Async<void> Database::set(DocPath path, Map fields, SetOptions options) {
  for (auto& [key, value] : fields) {
    truncateTimes(value);
  }
  v1::Document encoded;
  encoded.set_name(path.name(impl_->settings.projectID));
  ProtoCodec::encodeFields(fields, *encoded.mutable_fields());
  if (encoded.ByteSizeLong() > ProtoCodec::maximumDocumentBytes) {
    throw CloudError(Code::invalidArgument, "The document " + path.relative() + " is larger than the service takes.");
  }
  QueuedWrite write;
  write.path = std::move(path);
  if (options.merge) {
    write.kind = QueuedWrite::Kind::merge;
    write.mask = UpdateMask::of(fields);
    for (const auto& deleted : options.deleteFields) {
      splitFieldPath(deleted);  // refuses a malformed path before anything is queued
      write.mask.push_back(deleted);
    }
  }
  write.fields = std::move(fields);
  write.mustExist = options.mustExist;
  impl_->queueWrite(std::move(write));
  co_return;
}

Async<DeleteOutcome> Database::remove(DocPath path, Duration deadline) {
  auto impl = impl_;
  auto waiting = std::make_shared<Impl::AckWaiter>();
  waiting->waiter = std::make_shared<Waiter>();
  QueuedWrite write;
  write.kind = QueuedWrite::Kind::remove;
  write.path = std::move(path);
  impl->queueWrite(std::move(write), [&](std::uint64_t batchID) {
    impl->ackWaiters[batchID] = waiting;
    impl->addTimer(deadline, [weak = std::weak_ptr<Impl>(impl), batchID, waiting] {
      if (auto self = weak.lock()) {
        std::unique_lock relock(self->mutex);
        if (self->ackWaiters.erase(batchID) > 0) {
          waiting->outcome = DeleteOutcome{DeleteOutcome::Kind::stillQueued, std::nullopt};
          waiting->waiter->wake();
        }
      }
    });
  });
  co_await waiting->waiter->wait();
  std::unique_lock lock(impl->mutex);
  co_return waiting->outcome.value_or(DeleteOutcome{DeleteOutcome::Kind::stillQueued, std::nullopt});
}

namespace {

// A read by its source: the cache alone, the server alone (UNAVAILABLE when it cannot be reached),
// or the server with the cache as the fallback, and at once when known offline.
template <class T, class FromCache, class FromServer>
Async<T> readFrom(std::shared_ptr<Database::Impl> impl, Source source, FromCache fromCache, FromServer fromServer) {
  if (source == Source::cache || (source == Source::standard && impl->isKnownOffline())) {
    co_return fromCache();
  }
  std::optional<CloudError> failure;
  try {
    auto reading = impl->template offThread<T>(std::move(fromServer));
    co_return co_await std::move(reading);
  } catch (const CloudError& error) {
    failure = error;
  }
  const bool unreachable = failure->code() == Code::unavailable || failure->code() == Code::deadlineExceeded;
  if (source == Source::standard && unreachable) {
    co_return fromCache();
  }
  if (unreachable) {
    throw CloudError(Code::unavailable, failure->description());
  }
  throw *failure;
}

}  // namespace

Async<QuerySnapshot> Database::get(Query query, Source source) {
  auto impl = impl_;
  auto fromCache = [impl, query] {
    std::unique_lock lock(impl->mutex);
    impl->requireStore();
    QuerySnapshot snapshot;
    snapshot.isFromCache = true;
    snapshot.documents = impl->cacheQuery(query);
    for (const auto& document : snapshot.documents) {
      snapshot.hasPendingWrites = snapshot.hasPendingWrites || document.hasPendingWrites;
      snapshot.changes.push_back({DocumentChange::Type::added, document});
    }
    return snapshot;
  };
  return readFrom<QuerySnapshot>(impl, source, std::move(fromCache),
                                 [impl, query] { return impl->runQuery(query, standardReadDeadline); });
}

Async<DocumentSnapshot> Database::get(DocPath path, Source source) {
  auto impl = impl_;
  auto fromCache = [impl, path] {
    std::unique_lock lock(impl->mutex);
    impl->requireStore();
    return impl->cacheDocument(path, true);
  };
  return readFrom<DocumentSnapshot>(impl, source, std::move(fromCache),
                                    [impl, path] { return impl->batchGet(path, standardReadDeadline); });
}

Registration Database::listen(Query query, QueryCallback callback) {
  auto listener = std::make_shared<Impl::Listener>();
  listener->isQuery = true;
  listener->query = std::move(query);
  listener->onQuery = std::move(callback);
  return impl_->addListener(std::move(listener));
}

Registration Database::listen(DocPath path, DocumentCallback callback) {
  auto listener = std::make_shared<Impl::Listener>();
  listener->isQuery = false;
  listener->path = std::move(path);
  listener->onDocument = std::move(callback);
  return impl_->addListener(std::move(listener));
}

Subscription Database::onWriteRejected(std::function<void(const WriteRejection&)> callback) {
  auto subscriber = std::make_shared<Impl::Subscriber>();
  subscriber->onRejected = std::move(callback);
  return impl_->addSubscriber(std::move(subscriber));
}

Subscription Database::onPendingDocumentCountChange(std::function<void(std::size_t)> callback) {
  auto subscriber = std::make_shared<Impl::Subscriber>();
  subscriber->onCount = std::move(callback);
  return impl_->addSubscriber(std::move(subscriber));
}

Subscription Database::onReachabilityChange(std::function<void(bool)> callback) {
  auto subscriber = std::make_shared<Impl::Subscriber>();
  subscriber->onReachability = std::move(callback);
  return impl_->addSubscriber(std::move(subscriber));
}

namespace {

// `drain` is the impl's (under its mutex) once registered; before, it is the caller's alone.
Async<PendingWritesOutcome> awaitDrain(std::shared_ptr<Database::Impl> impl,
                                       std::shared_ptr<Database::Impl::DrainWaiter> drain, bool registered) {
  if (!registered) {
    co_return PendingWritesOutcome{drain->ended.value_or(PendingWritesOutcome::Kind::answered), {}};
  }
  co_await drain->waiter->wait();
  std::unique_lock lock(impl->mutex);
  std::erase(impl->drainWaiters, drain);
  co_return PendingWritesOutcome{drain->ended.value_or(PendingWritesOutcome::Kind::timedOut),
                                 std::move(drain->refused)};
}

}  // namespace

// The writes waited for are those queued at the call, not when the caller first awaits.
Async<PendingWritesOutcome> Database::waitForPendingWrites(Duration deadline) {
  auto drain = std::make_shared<Impl::DrainWaiter>();
  std::unique_lock lock(impl_->mutex);
  if (!impl_->store) {
    drain->ended = PendingWritesOutcome::Kind::storeClosed;
  } else if (impl_->store->queue().empty()) {
    drain->ended = PendingWritesOutcome::Kind::answered;
  } else {
    drain->first = impl_->store->queue().front().batchID;
    drain->last = impl_->store->queue().back().batchID;
    impl_->drainWaiters.push_back(drain);
    impl_->addTimer(deadline, [waiter = drain->waiter] { waiter->wake(); });
  }
  const bool registered = !drain->ended;
  return awaitDrain(impl_, std::move(drain), registered);
}

std::size_t Database::pendingWriteCount() const {
  std::unique_lock lock(impl_->mutex);
  return impl_->store ? impl_->store->queue().size() : 0;
}

bool Database::isOnline() const {
  std::unique_lock lock(impl_->mutex);
  return impl_->online;
}

void Database::drainDeliveries() const { impl_->strand.drain(); }

std::int64_t Database::heardVersion() const {
  std::unique_lock lock(impl_->mutex);
  return impl_->heard;
}

}  // namespace Platform::Cloud
