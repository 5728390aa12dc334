#pragma once

#include "platform/Cloud/DocPath.hpp"
#include "platform/Cloud/Value.hpp"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace leveldb {
class DB;
class Env;
class Status;
class WriteBatch;
}

namespace Platform::Cloud {

// One write as it waits in the queue.
struct QueuedWrite {
  enum class Kind { set, merge, remove };
  std::uint64_t batchID = 0;  // given by the store
  Kind kind = Kind::set;
  DocPath path;
  Map fields;                     // set and merge
  std::vector<std::string> mask;  // merge: the paths it changes or deletes
  bool mustExist = false;         // set and merge: changes only a document the service holds
  // The bytes of its record in the store (given by the store), which bound a commit's batch.
  std::size_t encodedSize = 0;
  // The same write whatever record size it was read with.
  bool operator==(const QueuedWrite& other) const {
    return batchID == other.batchID && kind == other.kind && path == other.path && fields == other.fields &&
           mask == other.mask && mustExist == other.mustExist;
  }
};

// The cache's last knowledge of a server document: its fields and update time, or a deletion with
// the contents it had last (kept as evidence that the server once held it). `version` is the
// server time the knowledge is from.
struct CachedDocument {
  DocPath path;
  bool exists = false;
  Map fields;
  Timestamp updateTime;
  Timestamp version;
  bool operator==(const CachedDocument&) const = default;
};

// The leveldb store of one (project, user): the offline write queue (synced appends, in order) and
// the cache of server documents (unsynced, never older than what it replaces). Not thread-safe:
// its owner serialises calls. Keys: "V" the schema version, "M"+batch id (big-endian) the queue,
// "D"+path the cache, "G" bookkeeping.
class LocalStore {
 public:
  // Opens or creates the store in `folder` (mode 0700). A store whose records cannot be read
  // (corrupt, another schema) is moved aside (kept, with its queue) and a new one made;
  // movedAsideTo() then names the copy. Throws CloudError(unavailable), moving nothing, when the
  // folder is locked by another open store, cannot be made, or the disk fails it (full, refused).
  // `environment` replaces the real file system (for tests).
  explicit LocalStore(std::filesystem::path folder, leveldb::Env* environment = nullptr);
  ~LocalStore();
  LocalStore(const LocalStore&) = delete;
  LocalStore& operator=(const LocalStore&) = delete;

  const std::optional<std::filesystem::path>& movedAsideTo() const { return movedAside_; }
  // Set once the store failed its checks at the open and leveldb's repair made it readable.
  bool repaired() const { return repaired_; }
  // False while a write the disk refused left the store closed and opening it again failed too
  // (the disk still full): reads throw CloudError(unavailable), and the next write tries again.
  bool isOpen() const { return db_ != nullptr; }

  // Appends writes as one synced leveldb write; gives each its batch id, in order.
  void append(std::vector<QueuedWrite>& writes);
  void removeQueued(std::uint64_t batchID);
  const std::vector<QueuedWrite>& queue() const { return queue_; }
  // The documents with writes in the queue: one written again before its first write left the
  // queue counts once. Kept as the queue changes, so asking costs nothing.
  std::size_t queuedDocumentCount() const { return queuedPerDocument_.size(); }

  // Where a cached document's knowledge comes from: the server's own answer, or this device's
  // reckoning of an acknowledged write (a merge applied to what the cache held).
  enum class Source { server, acknowledgement };
  // Stores each document unless the cache holds a newer version of it, or, for the server's own
  // answer, already holds the server's answer of the same update time (a document keeps its
  // update time while its contents stay). Gives the number of documents stored; throws
  // CloudError(unavailable), storing none, when the disk refuses them.
  std::size_t putCached(const std::vector<CachedDocument>& documents, Source source = Source::server);
  // The service took these queued writes: they leave the queue and their documents enter the cache
  // (as putCached with Source::acknowledgement) in one synced write. Throws CloudError(unavailable)
  // when it cannot be kept; the writes then stay queued.
  void acknowledge(const std::vector<std::uint64_t>& batchIDs, const std::vector<CachedDocument>& documents);
  std::optional<CachedDocument> cached(const DocPath& path) const;
  std::vector<CachedDocument> cachedCollection(const std::string& collection) const;
  // The paths (relative) of the collection's cached documents, without reading them.
  std::vector<std::string> cachedPaths(const std::string& collection) const;

  // The folder's copies moved aside, for removing a user's local data.
  static std::vector<std::filesystem::path> movedAsideCopies(const std::filesystem::path& folder);

  // The record codecs, exposed for the fuzz target; they throw CloudError(dataLoss) on bad bytes.
  static std::string encodeQueued(const QueuedWrite& write);
  static QueuedWrite decodeQueued(std::uint64_t batchID, const std::string& bytes);
  static std::string encodeCached(const CachedDocument& document);
  static CachedDocument decodeCached(const std::string& path, const std::string& bytes);

 private:
  bool openAndLoad();
  void close();
  // Closes the database and opens it again, taking what it holds; throws CloudError(unavailable)
  // when it cannot, keeping what this store knew.
  void reopen();
  // Why a megabyte written to the store's folder is not kept (nothing when it is): a try before
  // the store is opened again.
  std::optional<std::string> diskRefusal() const;
  // Writes the batch, the database opened afresh first when a write failed since it was opened.
  leveldb::Status write(leveldb::WriteBatch& batch, bool sync);
  void requireOpen() const;
  // queuedPerDocument_ made again from queue_, after the whole queue was read or put back.
  void recountQueued();
  // Takes the writes `leaves` picks out of the queue and out of the counts.
  void dropQueued(const std::function<bool(const QueuedWrite&)>& leaves);

  std::filesystem::path folder_;
  leveldb::Env* environment_ = nullptr;
  std::unique_ptr<leveldb::DB> db_;
  // What the cache holds of each document, kept beside it so that a read of unchanged documents
  // neither decodes nor rewrites them.
  struct Known {
    bool exists = false;
    Timestamp updateTime;
    Timestamp version;
    bool fromServer = false;  // only learnt again from the server after this store opened
  };
  std::map<std::string, Known> known_;
  // Puts into `batch` the documents that tell the cache something new; what they tell is taken
  // into known_ only once the batch is written.
  std::vector<std::pair<std::string, Known>> stageCached(leveldb::WriteBatch& batch,
                                                         const std::vector<CachedDocument>& documents,
                                                         Source source) const;
  void takeKnown(std::vector<std::pair<std::string, Known>>& learnt);
  std::vector<QueuedWrite> queue_;
  std::map<DocPath, std::size_t> queuedPerDocument_;  // the writes queue_ holds of each document
  std::uint64_t nextBatchID_ = 1;
  std::optional<std::filesystem::path> movedAside_;
  bool repaired_ = false;
  bool reopenBeforeWrite_ = false;
};

}  // namespace Platform::Cloud
