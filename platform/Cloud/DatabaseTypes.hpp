#pragma once

#include "platform/Cloud/CloudError.hpp"
#include "platform/Cloud/DocPath.hpp"
#include "platform/Cloud/Value.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace Platform::Cloud {

// A merge changes only the fields it holds (by the update mask's walk) and deletes the paths in
// `deleteFields`; without merge a set replaces the whole document. A set that `mustExist` changes
// only a document the service holds when the write lands: of one gone by then the service keeps
// nothing and refuses the write as not found, and until it is answered the local view holds no
// document it would make.
struct SetOptions {
  bool merge = false;
  std::vector<std::string> deleteFields;
  bool mustExist = false;
};

// Where a read looks: `standard` asks the server (10 s) and falls back to the cache, or reads the
// cache at once when known offline; `server` answers from the server or fails UNAVAILABLE;
// `cache` reads only the cache.
enum class Source { standard, server, cache };

struct DocumentSnapshot {
  DocPath path;
  bool exists = false;
  Map fields;
  bool hasPendingWrites = false;  // this document holds a write of this device not yet acknowledged
  bool isFromCache = false;
  bool operator==(const DocumentSnapshot&) const = default;
};

struct DocumentChange {
  enum class Type { added, modified, removed };
  Type type = Type::added;
  DocumentSnapshot document;  // a removed document carries its last contents
  bool operator==(const DocumentChange&) const = default;
};

struct QuerySnapshot {
  std::vector<DocumentSnapshot> documents;
  std::vector<DocumentChange> changes;
  // A server result without a limit: the documents it did not return that the server once held,
  // by the cache's last knowledge as of the read's time (existing, or deleted with last contents that
  // match the query); what the cache learnt after that time is never listed.
  std::vector<DocumentSnapshot> vanished;
  bool hasPendingWrites = false;
  bool isFromCache = false;
};

struct DeleteOutcome {
  enum class Kind { acknowledged, stillQueued, rejected };
  Kind kind = Kind::acknowledged;
  std::optional<CloudError> error;  // rejected
};

struct WriteRejection {
  DocPath path;
  CloudError error;
  bool mustExist = false;  // the write was to change only a document the service held
  // The refusal of such a write because the document was gone (deleted by another device): it
  // changed nothing, and nothing it held is lost.
  bool documentWasGone() const { return mustExist && error.code() == CloudError::Code::notFound; }
};

// What became of the writes queued before a wait for them.
struct PendingWritesOutcome {
  enum class Kind {
    answered,     // the service answered every one of them: taken, or refused (listed below)
    timedOut,     // the deadline passed first; the rest stay queued
    storeClosed,  // the store closed first (a sign-out, another user); the rest stay in its queue
  };
  Kind kind = Kind::answered;
  std::vector<WriteRejection> refused;  // those of them the service refused, dropped from the queue
  // Every write was answered; `refused` names the ones that did not reach the cloud.
  explicit operator bool() const { return kind == Kind::answered; }
};

using QueryCallback = std::function<void(const QuerySnapshot*, const CloudError*)>;
using DocumentCallback = std::function<void(const DocumentSnapshot*, const CloudError*)>;

// Who the database works for: the project and the signed-in user, whose ID token every call
// carries. `idToken(true)` forces a refresh (after UNAUTHENTICATED).
struct DatabaseUser {
  std::string uid;
  std::function<std::string(bool forceRefresh)> idToken;
};

}  // namespace Platform::Cloud
