#include "platform/Cloud/LocalStore.hpp"

#include "platform/Cloud/CloudError.hpp"
#include "platform/Cloud/ProtoCodec.hpp"

#include "google/firestore/v1/write.pb.h"

#include <leveldb/db.h>
#include <leveldb/env.h>
#include <leveldb/options.h>
#include <leveldb/write_batch.h>

#include <algorithm>
#include <chrono>
#include <system_error>

namespace Platform::Cloud {

namespace v1 = google::firestore::v1;

namespace {

constexpr const char* schemaVersion = "1";

std::string queueKey(std::uint64_t batchID) {
  std::string key = "M";
  for (int shift = 56; shift >= 0; shift -= 8) {
    key.push_back(static_cast<char>((batchID >> shift) & 0xff));
  }
  return key;
}

std::uint64_t batchIDOf(const std::string& key) {
  std::uint64_t id = 0;
  for (std::size_t i = 1; i < key.size(); ++i) {
    id = (id << 8) | static_cast<unsigned char>(key[i]);
  }
  return id;
}

// What went wrong, without the file it went wrong with: leveldb names it first ("IO error:
// <file>: No space left on device"), and the file's path holds the user's id.
std::string reasonOf(const std::string& detail) {
  const auto colon = detail.rfind(": ");
  return colon == std::string::npos ? detail : detail.substr(colon + 2);
}

// The words a user can act on for a store the disk will not take (full, refused, failing).
[[noreturn]] void ioFailure(const std::string& doing, const std::string& detail) {
  const bool full = detail.find("No space left") != std::string::npos || detail.find("quota") != std::string::npos;
  throw CloudError(CloudError::Code::unavailable, (full ? "The disk is full: " : "The disk refused the cloud store: ") +
                                                      doing + " (" + reasonOf(detail) + ").");
}

// The folder of a user's store as the user is told it: the folder of every user's stores, for the
// store's own folder is named after the user's id.
std::string shown(const std::filesystem::path& folder) { return folder.parent_path().string(); }

[[noreturn]] void badRecord(const std::string& what) {
  throw CloudError(CloudError::Code::dataLoss, "The local store holds an unreadable " + what + ".");
}

void putMicros(std::string& out, std::int64_t micros) {
  for (int shift = 56; shift >= 0; shift -= 8) {
    out.push_back(static_cast<char>((static_cast<std::uint64_t>(micros) >> shift) & 0xff));
  }
}

std::int64_t readMicros(const std::string& bytes, std::size_t at) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8; ++i) {
    value = (value << 8) | static_cast<unsigned char>(bytes[at + i]);
  }
  return static_cast<std::int64_t>(value);
}

}  // namespace

LocalStore::LocalStore(std::filesystem::path folder, leveldb::Env* environment)
    : folder_(std::move(folder)), environment_(environment) {
  std::error_code error;
  std::filesystem::create_directories(folder_, error);
  if (error) {
    throw CloudError(CloudError::Code::unavailable, "The cloud store folder cannot be made: " + error.message());
  }
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                               error);
  if (openAndLoad()) {
    return;
  }
  const auto stamp = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
  auto aside = folder_;
  aside += ".aside-" + std::to_string(stamp);
  for (int n = 1; std::filesystem::exists(aside); ++n) {
    aside = folder_;
    aside += ".aside-" + std::to_string(stamp) + "-" + std::to_string(n);
  }
  std::filesystem::rename(folder_, aside, error);
  if (error) {
    throw CloudError(CloudError::Code::unavailable, "The unreadable local store cannot be moved aside: " + error.message());
  }
  movedAside_ = aside;
  std::filesystem::create_directories(folder_, error);
  std::filesystem::permissions(folder_, std::filesystem::perms::owner_all, std::filesystem::perm_options::replace,
                               error);
  if (!openAndLoad()) {
    throw CloudError(CloudError::Code::unavailable, "A new local store cannot be made in " + shown(folder_) + ".");
  }
}

LocalStore::~LocalStore() = default;

void LocalStore::close() {
  db_.reset();
  known_.clear();
  queue_.clear();
  queuedPerDocument_.clear();
  nextBatchID_ = 1;
}

void LocalStore::recountQueued() {
  queuedPerDocument_.clear();
  for (const auto& write : queue_) ++queuedPerDocument_[write.path];
}

void LocalStore::dropQueued(const std::function<bool(const QueuedWrite&)>& leaves) {
  std::erase_if(queue_, [&](const QueuedWrite& write) {
    if (!leaves(write)) return false;
    const auto counted = queuedPerDocument_.find(write.path);
    if (counted != queuedPerDocument_.end() && --counted->second == 0) queuedPerDocument_.erase(counted);
    return true;
  });
}

bool LocalStore::openAndLoad() {
  leveldb::Options options;
  options.create_if_missing = true;
  options.paranoid_checks = true;
  if (environment_) {
    options.env = environment_;
  }
  const auto opening = [&](leveldb::DB*& raw) {
    auto status = leveldb::DB::Open(options, folder_.string(), &raw);
    if (status.IsIOError() && status.ToString().find("lock") != std::string::npos) {
      throw CloudError(CloudError::Code::unavailable,
                       "The local store is open elsewhere (" + reasonOf(status.ToString()) + ").");
    }
    if (status.IsIOError()) {
      // The disk, not the records: the store stays where it is, with its queue, for another try.
      ioFailure("the cloud store in " + shown(folder_) + " cannot be opened", status.ToString());
    }
    return status;
  };
  leveldb::DB* raw = nullptr;
  auto status = opening(raw);
  if (status.IsCorruption()) {
    // A log or table that fails its checks (a record cut short by a crash, say) is repaired
    // first: what can be read stays, leveldb keeps the damaged files in "lost/" of the folder, and
    // only a store that still cannot be read is moved aside.
    const auto repair = leveldb::RepairDB(folder_.string(), options);
    if (repair.IsIOError()) {
      ioFailure("the cloud store in " + shown(folder_) + " cannot be repaired", repair.ToString());
    }
    if (repair.ok()) {
      status = opening(raw);
      repaired_ = status.ok();
    }
  }
  if (!status.ok()) {
    return false;
  }
  db_.reset(raw);
  std::string version;
  const auto read = db_->Get(leveldb::ReadOptions(), "V", &version);
  if (read.IsNotFound()) {
    leveldb::WriteOptions synced;
    synced.sync = true;
    if (const auto put = db_->Put(synced, "V", schemaVersion); !put.ok()) {
      close();
      ioFailure("the cloud store in " + shown(folder_) + " cannot be made", put.ToString());
    }
  } else if (read.IsIOError()) {
    close();
    ioFailure("the cloud store in " + shown(folder_) + " cannot be read", read.ToString());
  } else if (!read.ok() || version != schemaVersion) {
    close();
    return false;
  }
  try {
    std::unique_ptr<leveldb::Iterator> it(db_->NewIterator(leveldb::ReadOptions()));
    for (it->Seek("M"); it->Valid() && it->key().starts_with("M"); it->Next()) {
      if (it->key().size() != 9) {
        badRecord("queue key");
      }
      const auto id = batchIDOf(it->key().ToString());
      queue_.push_back(decodeQueued(id, it->value().ToString()));
      nextBatchID_ = id + 1;
    }
    for (it->Seek("D"); it->Valid() && it->key().starts_with("D"); it->Next()) {
      const auto path = it->key().ToString().substr(1);
      const auto document = decodeCached(path, it->value().ToString());
      known_[path] = {document.exists, document.updateTime, document.version, false};
    }
    if (it->status().IsIOError()) {
      const auto detail = it->status().ToString();
      it.reset();
      close();
      ioFailure("the cloud store in " + shown(folder_) + " cannot be read", detail);
    }
    if (!it->status().ok()) {
      badRecord("record");
    }
  } catch (const CloudError& error) {
    if (error.code() == CloudError::Code::unavailable) {
      throw;  // the disk failed, not a record
    }
    close();
    return false;
  }
  recountQueued();
  return true;
}

std::optional<std::string> LocalStore::diskRefusal() const {
  auto* env = environment_ ? environment_ : leveldb::Env::Default();
  const auto probe = (folder_ / "space-check").string();
  leveldb::WritableFile* raw = nullptr;
  auto status = env->NewWritableFile(probe, &raw);
  if (!status.ok()) {
    return status.ToString();
  }
  std::unique_ptr<leveldb::WritableFile> file(raw);
  const std::string block(64 * 1024, '\0');
  for (int i = 0; i < 16 && status.ok(); ++i) {
    status = file->Append(block);
  }
  if (status.ok()) {
    status = file->Sync();
  }
  const auto closed = file->Close();
  file.reset();
  (void)env->RemoveFile(probe);
  if (status.ok() && !closed.ok()) {
    status = closed;
  }
  return status.ok() ? std::nullopt : std::optional(status.ToString());
}

void LocalStore::reopen() {
  // Opened again, leveldb writes what its log holds into a table of its own: on a disk that has
  // no room for that the store would be left closed, so it stays open for reading until it has.
  if (const auto refusal = diskRefusal()) {
    ioFailure("the cloud store in " + shown(folder_) + " cannot take changes", *refusal);
  }
  auto queue = std::move(queue_);
  auto known = std::move(known_);
  const auto nextBatchID = nextBatchID_;
  close();
  const auto restore = [&] {
    close();
    queue_ = std::move(queue);
    recountQueued();
    known_ = std::move(known);
    nextBatchID_ = nextBatchID;
  };
  try {
    if (!openAndLoad()) {
      restore();
      throw CloudError(CloudError::Code::unavailable,
                       "The cloud store in " + shown(folder_) + " cannot be read again after a failed write.");
    }
  } catch (const CloudError&) {
    restore();  // what this store knew stays known; the next write tries again
    throw;
  }
  reopenBeforeWrite_ = false;
}

leveldb::Status LocalStore::write(leveldb::WriteBatch& batch, bool sync) {
  if (!db_ || reopenBeforeWrite_) {
    reopen();
  }
  leveldb::WriteOptions options;
  options.sync = sync;
  auto status = db_->Write(options, &batch);
  if (!status.ok()) {
    // leveldb goes on appending to a log whose last record it could not keep, and that log then
    // fails its checks at the next open: the database is opened afresh before the next write.
    reopenBeforeWrite_ = true;
  }
  return status;
}

void LocalStore::append(std::vector<QueuedWrite>& writes) {
  leveldb::WriteBatch batch;
  auto id = nextBatchID_;
  for (auto& write : writes) {
    write.batchID = id++;
    const auto record = encodeQueued(write);
    write.encodedSize = record.size();
    batch.Put(queueKey(write.batchID), record);
  }
  const auto status = write(batch, true);
  if (!status.ok()) {
    ioFailure("the change cannot be kept", status.ToString());
  }
  nextBatchID_ = id;
  queue_.insert(queue_.end(), writes.begin(), writes.end());
  for (const auto& write : writes) ++queuedPerDocument_[write.path];
}

void LocalStore::removeQueued(std::uint64_t batchID) {
  leveldb::WriteBatch batch;
  batch.Delete(queueKey(batchID));
  try {
    (void)write(batch, false);  // kept on the disk, it is sent and refused again after a restart
  } catch (const CloudError&) {
  }
  dropQueued([&](const QueuedWrite& write) { return write.batchID == batchID; });
}

std::size_t LocalStore::putCached(const std::vector<CachedDocument>& documents, Source source) {
  leveldb::WriteBatch batch;
  auto learnt = stageCached(batch, documents, source);
  if (learnt.empty()) {
    return 0;
  }
  if (const auto status = write(batch, false); !status.ok()) {
    ioFailure("the documents heard cannot be kept", status.ToString());
  }
  takeKnown(learnt);
  return learnt.size();
}

void LocalStore::acknowledge(const std::vector<std::uint64_t>& batchIDs, const std::vector<CachedDocument>& documents) {
  leveldb::WriteBatch batch;
  auto learnt = stageCached(batch, documents, Source::acknowledgement);
  for (const auto id : batchIDs) {
    batch.Delete(queueKey(id));
  }
  // Synced: a write that left the queue unsynced would come back after a power loss and be sent
  // again over whatever other computers wrote since.
  const auto status = write(batch, true);
  if (!status.ok()) {
    ioFailure("the acknowledgement cannot be kept", status.ToString());
  }
  takeKnown(learnt);
  dropQueued([&](const QueuedWrite& write) {
    return std::find(batchIDs.begin(), batchIDs.end(), write.batchID) != batchIDs.end();
  });
}

std::vector<std::pair<std::string, LocalStore::Known>> LocalStore::stageCached(
    leveldb::WriteBatch& batch, const std::vector<CachedDocument>& documents, Source source) const {
  std::vector<std::pair<std::string, Known>> learnt;
  const bool fromServer = source == Source::server;
  for (const auto& document : documents) {
    auto path = document.path.relative();
    const auto present = known_.find(path);
    if (present != known_.end()) {
      const auto& known = present->second;
      if (known.version > document.version) {
        continue;
      }
      // A reckoned merge may differ from what the server holds under the same update time, so only
      // the server's answer is taken as settled.
      if (fromServer && known.fromServer && known.exists == document.exists &&
          known.updateTime == document.updateTime && document.updateTime != Timestamp{}) {
        continue;
      }
    }
    batch.Put("D" + path, encodeCached(document));
    learnt.emplace_back(std::move(path), Known{document.exists, document.updateTime, document.version, fromServer});
  }
  return learnt;
}

void LocalStore::takeKnown(std::vector<std::pair<std::string, Known>>& learnt) {
  for (auto& [path, known] : learnt) {
    known_[std::move(path)] = known;
  }
}

void LocalStore::requireOpen() const {
  if (!db_) {
    throw CloudError(CloudError::Code::unavailable,
                     "The disk refused the cloud store: it cannot be read until it can be opened again.");
  }
}

std::optional<CachedDocument> LocalStore::cached(const DocPath& path) const {
  requireOpen();
  std::string bytes;
  if (!db_->Get(leveldb::ReadOptions(), "D" + path.relative(), &bytes).ok()) {
    return std::nullopt;
  }
  return decodeCached(path.relative(), bytes);
}

std::vector<CachedDocument> LocalStore::cachedCollection(const std::string& collection) const {
  requireOpen();
  std::vector<CachedDocument> out;
  const auto prefix = "D" + collection + "/";
  std::unique_ptr<leveldb::Iterator> it(db_->NewIterator(leveldb::ReadOptions()));
  for (it->Seek(prefix); it->Valid() && it->key().starts_with(prefix); it->Next()) {
    out.push_back(decodeCached(it->key().ToString().substr(1), it->value().ToString()));
  }
  return out;
}

std::vector<std::string> LocalStore::cachedPaths(const std::string& collection) const {
  std::vector<std::string> out;
  const auto prefix = collection + "/";
  for (auto it = known_.lower_bound(prefix); it != known_.end() && it->first.starts_with(prefix); ++it) {
    out.push_back(it->first);
  }
  return out;
}

std::vector<std::filesystem::path> LocalStore::movedAsideCopies(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  std::error_code error;
  const auto prefix = folder.filename().string() + ".aside-";
  for (const auto& entry : std::filesystem::directory_iterator(folder.parent_path(), error)) {
    if (entry.path().filename().string().starts_with(prefix)) {
      out.push_back(entry.path());
    }
  }
  return out;
}

// A queued write is the wire Write it will be sent as (the document name holding only the path
// within the database), so reading it back checks it as the service would parse it.
std::string LocalStore::encodeQueued(const QueuedWrite& write) {
  v1::Write wire;
  if (write.kind == QueuedWrite::Kind::remove) {
    wire.set_delete_(write.path.relative());
  } else {
    auto& document = *wire.mutable_update();
    document.set_name(write.path.relative());
    ProtoCodec::encodeFields(write.fields, *document.mutable_fields());
    if (write.kind == QueuedWrite::Kind::merge) {
      auto& mask = *wire.mutable_update_mask();
      for (const auto& path : write.mask) {
        mask.add_field_paths(path);
      }
    }
    if (write.mustExist) {
      wire.mutable_current_document()->set_exists(true);
    }
  }
  return wire.SerializeAsString();
}

QueuedWrite LocalStore::decodeQueued(std::uint64_t batchID, const std::string& bytes) {
  v1::Write wire;
  if (!wire.ParseFromString(bytes)) {
    badRecord("queued write");
  }
  QueuedWrite write;
  write.batchID = batchID;
  write.encodedSize = bytes.size();
  try {
    if (wire.has_update()) {
      write.path = DocPath::fromRelative(wire.update().name());
      write.fields = ProtoCodec::decodeFields(wire.update().fields());
      write.kind = wire.has_update_mask() ? QueuedWrite::Kind::merge : QueuedWrite::Kind::set;
      for (const auto& path : wire.update_mask().field_paths()) {
        write.mask.push_back(path);
      }
      // A store written before the precondition was kept holds none: such a write has none.
      if (wire.has_current_document()) {
        if (wire.current_document().condition_type_case() != v1::Precondition::kExists ||
            !wire.current_document().exists()) {
          badRecord("queued write precondition");
        }
        write.mustExist = true;
      }
    } else if (wire.operation_case() == v1::Write::kDelete) {
      write.kind = QueuedWrite::Kind::remove;
      write.path = DocPath::fromRelative(wire.delete_());
    } else {
      badRecord("queued write");
    }
  } catch (const CloudError& error) {
    if (error.code() == CloudError::Code::dataLoss) {
      throw;
    }
    badRecord("queued write path");
  }
  return write;
}

// A cached document: a tag byte ('E' exists, 'X' deleted), the version in microseconds, then the
// Document (its update time inside).
std::string LocalStore::encodeCached(const CachedDocument& document) {
  std::string out(1, document.exists ? 'E' : 'X');
  putMicros(out, document.version.microseconds());
  v1::Document wire;
  ProtoCodec::encodeFields(document.fields, *wire.mutable_fields());
  ProtoCodec::encode(document.updateTime, *wire.mutable_update_time());
  out += wire.SerializeAsString();
  return out;
}

CachedDocument LocalStore::decodeCached(const std::string& path, const std::string& bytes) {
  if (bytes.size() < 9 || (bytes[0] != 'E' && bytes[0] != 'X')) {
    badRecord("cached document");
  }
  v1::Document wire;
  if (!wire.ParseFromArray(bytes.data() + 9, static_cast<int>(bytes.size() - 9))) {
    badRecord("cached document");
  }
  CachedDocument document;
  try {
    document.path = DocPath::fromRelative(path);
  } catch (const CloudError&) {
    badRecord("cached document path");
  }
  document.exists = bytes[0] == 'E';
  document.version = Timestamp::fromMicroseconds(readMicros(bytes, 1));
  document.fields = ProtoCodec::decodeFields(wire.fields());
  document.updateTime = ProtoCodec::decode(wire.update_time());
  return document;
}

}  // namespace Platform::Cloud
