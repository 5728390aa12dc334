#pragma once

#include "platform/Cloud/DatabaseTypes.hpp"
#include "platform/Cloud/Query.hpp"
#include "platform/Cloud/Registration.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Concurrency/Clock.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace leveldb {
class Env;
}

namespace Platform::Cloud {

class TokenProvider;

// Where the database is and where its local stores live.
struct DatabaseSettings {
  std::string url;        // "https://host[:port]", or "http://127.0.0.1:<port>" (plaintext, loopback only)
  std::string projectID;
  std::filesystem::path dataFolder;  // the program's data folder; stores go in cloud/<project>/<uid>/
  leveldb::Env* storeEnvironment = nullptr;  // for tests: the file system of the stores (else the real one)
};

// Our client of the hosted document database: writes are queued durably in the signed-in user's
// local store and sent in order, reads merge the server's (or the cache's) documents with this
// device's pending writes, and listeners share one listen stream. Every method may be called from
// any thread; callbacks run in order on one delivery thread, never inside a call of ours.
class Database {
 public:
  Database(DatabaseSettings settings, ClockRef clock);
  ~Database();  // terminate()
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // The user `uid` with ID tokens from `tokens` (its asynchronous calls awaited on our own threads).
  static DatabaseUser userOf(std::shared_ptr<TokenProvider> tokens, std::string uid);

  // Opens the user's store (a different user first ends every listener with CANCELLED and closes
  // the previous store, keeping its queue for that user alone). Throws CloudError(unavailable) when
  // the store cannot be opened (a full disk, a file where its folder goes): it stays where it is,
  // queue and all, and reads, writes and listeners fail with that error until a sign-in succeeds.
  void signIn(DatabaseUser user);
  void signOut();
  // Ends every listener with CANCELLED, stops sending and closes the store.
  void terminate();
  // Removes the user's local store and every copy moved aside; the store must not be open.
  void deleteLocalData(const std::string& uid);
  // Set once the signed-in user's store could not be read and was moved aside (the path of the
  // copy, which keeps the changes not yet uploaded).
  std::optional<std::filesystem::path> storeMovedAside() const;

  // Returns once the write is durably queued; an encoding error (too large, bad field path) throws
  // CloudError(invalidArgument) and queues nothing.
  [[nodiscard]] Async<void> set(DocPath path, Map fields, SetOptions options = {});
  // Queues a delete; `stillQueued` when it is not acknowledged within `deadline` (it stays queued).
  [[nodiscard]] Async<DeleteOutcome> remove(DocPath path, Duration deadline);
  [[nodiscard]] Async<QuerySnapshot> get(Query query, Source source = Source::standard);
  [[nodiscard]] Async<DocumentSnapshot> get(DocPath path, Source source = Source::standard);

  Registration listen(Query query, QueryCallback callback);
  Registration listen(DocPath path, DocumentCallback callback);
  Subscription onWriteRejected(std::function<void(const WriteRejection&)> callback);
  // Called with the number of documents that have writes waiting, whenever it may have changed.
  Subscription onPendingDocumentCountChange(std::function<void(std::size_t)> callback);
  // False once a call found the service unreachable (no answer, UNAVAILABLE, a time-out), true
  // once it answers again; each change once.
  Subscription onReachabilityChange(std::function<void(bool reachable)> callback);

  // Once the service answered every write queued before the call (true, with the refused ones
  // listed), the deadline passed, or the store closed first (false, telling which).
  [[nodiscard]] Async<PendingWritesOutcome> waitForPendingWrites(Duration deadline);
  std::size_t pendingWriteCount() const;
  bool isOnline() const;

  // For tests: blocks until every callback posted so far has run.
  void drainDeliveries() const;
  // For tests: the highest server version (microseconds) this client has heard of.
  std::int64_t heardVersion() const;

  // The state the client's threads share, defined in Database.cpp.
  struct Impl;

 private:
  std::shared_ptr<Impl> impl_;
};

}  // namespace Platform::Cloud
