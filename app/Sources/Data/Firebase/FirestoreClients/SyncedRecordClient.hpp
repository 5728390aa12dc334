#pragma once

// The common body of the clients of the synced record kinds whose documents hold one record each
// (projects, areas, sections, tags): gate, user and recovery code in that order; uploads of the
// whole document with the uploader's id; reads and deletions by the owner's query; the pull that
// deletes a local record only on the server's word that its document is gone and uploads what the
// cloud never knew; and a listener that applies changes one at a time in arrival order, skipping
// only the documents that hold this device's own unconfirmed write. A kind supplies its `Traits`:
//   Record, Stored (its stored model), collection, category, noun, encode/decode, seal/open/isSealed, neverSynced(id),
//   spared(local record), fromLocal(local record), noCodeIsQuiet, fetchAll(), applyRemote(record),
//   shown (the shared key of the kind's records the windows show).
//
// Every upload is an edit of the user's: it marks the record changed here (RecordEditMarks, also
// while sync is off or the session has ended) and stamps the document's "updatedAt" with the
// mark. A copy from the cloud, pulled or heard, is applied unless the edit here is later (a copy
// without a stamp is the oldest); a later edit here stays and the pull sends it. An edit is
// stamped after every copy heard here, so one made after a copy from a computer whose clock runs
// ahead still wins. So the last edit of a record wins wherever it was made, and one made offline
// is never lost to an older name.
// A deletion leaves its time in the cloud (CloudDeletions): a copy here the cloud no longer holds
// goes, unless it was edited here after the deletion, when it is sent again.
// Included only by those clients' source files.

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/Sources/Data/Firebase/Authentication/FirebaseAuthClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/CloudDeletions.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/CloudDocuments.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreError.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreHelper.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/OversizedRecordReport.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/SerialChangeQueue.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/SwiftDataKey.hpp"
#include "app/Sources/Data/SwiftData/RecordEditMarks.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

template <class Traits>
class SyncedRecordClient {
 public:
  using Record = typename Traits::Record;

  struct Pull {
    std::vector<Record> records;      // read and opened
    std::set<std::string> present;    // every id the server (or this device's queue) holds
    std::set<std::string> vanished;   // held by the server once, gone now
    std::map<std::string, Platform::Date> stamps;  // the documents' "updatedAt", where they have one
    bool complete = true;             // false: emptied by a missing code, no evidence of anything
    std::string userID;               // whose documents they are
  };

  static std::shared_ptr<const FirebaseAuthClient> auth() { return Platform::Dependency<FirebaseAuthClientKey>{}(); }

  static RecordEditMarks& marks() { return Platform::Dependency<SwiftDataKey>{}()->editMarks(); }

  // The stamp a document carries: its "updatedAt" timestamp, none when it has none.
  static std::optional<Platform::Date> stampOf(const Platform::Cloud::Map& fields) {
    const auto found = fields.find("updatedAt");
    if (found == fields.end()) return std::nullopt;
    const auto* stamp = found->second.template get<Platform::Cloud::Timestamp>();
    if (!stamp) return std::nullopt;
    return stamp->date();
  }

  // An edit of the user's: marked changed here first, whatever the gate and the session say, then
  // sent stamped with the mark.
  static Platform::Async<void> upload(Record record) {
    if (Traits::neverSynced(record.id)) co_return;
    // A save of a record purged meanwhile is no edit: it marks nothing and forgets no deletion.
    const auto store = Platform::Dependency<SwiftDataKey>{}();
    auto stamp = std::make_shared<std::optional<Platform::Date>>();
    auto marking = store->template unlessDeletedHere<typename Traits::Stored>(
        Traits::noun, record.id, [store, stamp, id = record.id] { return markEdited(store, id, stamp); });
    if (!co_await std::move(marking)) co_return;
    auto sending = send(std::move(record), *stamp);
    co_await std::move(sending);
  }

  // The record as it is here, stamped `stamp` (none: the document carries no stamp).
  static Platform::Async<void> send(Record record, std::optional<Platform::Date> stamp) {
    if (Traits::neverSynced(record.id) || !FirestoreHelper::isCloudSyncEnabled()) co_return;
    auto asking = auth()->currentUserID();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return;
    auto loading = auth()->recoveryCode();
    const auto code = co_await std::move(loading);
    if (!code) {
      if (Traits::noCodeIsQuiet) co_return;
      throw FirestoreError(FirestoreError::Code::noRecoveryCode);
    }
    Traits::seal(record, *code);
    auto fields = Traits::encode(record);
    fields.insert_or_assign("userID", *userID);
    if (stamp) fields.insert_or_assign("updatedAt", Platform::Cloud::Timestamp::fromDate(*stamp));
    const auto database = CloudDocuments::database();
    // Queued in the store's turn that finds the record still there: a purge that landed during the
    // waits above leaves nothing to put the record back in the cloud.
    auto writing = Platform::Dependency<SwiftDataKey>{}()->template unlessDeletedHere<typename Traits::Stored>(
        Traits::noun, record.id,
        [database, path = Platform::Cloud::DocPath(Traits::collection, record.id), fields = std::move(fields)] {
          return database->set(path, fields);
        });
    co_await std::move(writing);
  }

  static Platform::Async<std::optional<Record>> fetchOne(std::string id) {
    if (!FirestoreHelper::isCloudSyncEnabled()) co_return std::nullopt;
    auto asking = auth()->currentUserID();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return std::nullopt;
    const auto database = CloudDocuments::database();
    auto reading = database->get(CloudDocuments::ownedRecord(Traits::collection, *userID, id));
    const auto snapshot = co_await std::move(reading);
    std::optional<Record> found;
    for (const auto& document : snapshot.documents) {
      auto record = Traits::decode(document.fields);
      if (record.id != document.path.id) {
        logMismatch(document.path.id);
        continue;
      }
      found = std::move(record);
      break;
    }
    if (!found) co_return std::nullopt;
    auto loading = auth()->recoveryCode();
    const auto code = co_await std::move(loading);
    if (!code) throw FirestoreError(FirestoreError::Code::noRecoveryCode);
    if (Traits::isSealed(*found)) Traits::open(*found, *code);
    co_return found;
  }

  static Platform::Async<void> remove(std::string id) {
    auto removing = removeAt(std::move(id), Platform::Dependency<Platform::DateKey>{}()());
    co_await std::move(removing);
  }

  // The deletion made at `at`: remembered here (unsent until the cloud took it), and there as a
  // deletion document queued before the record's own document goes, so that a computer whose copy
  // the cloud no longer holds hears when it was deleted.
  static Platform::Async<void> removeAt(std::string id, Platform::Date at) {
    if (Traits::neverSynced(id)) co_return;
    // Deleted here: a pull deletes an older cloud copy instead of bringing it back.
    const Platform::Date stamped = marks().deleted(Traits::noun, id, at);
    if (!FirestoreHelper::isCloudSyncEnabled()) co_return;
    auto asking = auth()->currentUserID();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return;
    try {
      auto deleting = CloudDeletions::deleteRecord(*userID, Traits::collection, Traits::noun, id, stamped);
      co_await std::move(deleting);
      marks().deletionTaken(Traits::noun, id);
    } catch (const std::exception& error) {
      logger().error("Failed to delete Firestore {} {}: {}", Platform::pub(std::string(Traits::noun)),
                     Platform::priv(id), Platform::priv(std::string(error.what())));
    }
  }

  // The user's documents; throws cloudSyncDisabled and userIDNotFound (the gate and the user), and
  // noRecoveryCode unless the kind answers an empty, incomplete pull then.
  static Platform::Async<Pull> pull(Platform::Cloud::Source source) {
    if (!FirestoreHelper::isCloudSyncEnabled()) throw FirestoreError(FirestoreError::Code::cloudSyncDisabled);
    auto asking = auth()->currentUserID();
    const auto userID = co_await std::move(asking);
    if (!userID) throw FirestoreError(FirestoreError::Code::userIDNotFound);
    const auto database = CloudDocuments::database();
    auto reading = database->get(CloudDocuments::ownedBy(Traits::collection, *userID), source);
    const auto snapshot = co_await std::move(reading);
    Pull result;
    result.userID = *userID;
    std::vector<Record> read;
    for (const auto& document : snapshot.documents) {
      std::optional<Record> decoded;
      try {
        decoded = Traits::decode(document.fields);
      } catch (const std::exception& error) {
        // Left alone and present all the same: its local copy is neither deleted nor uploaded
        // over it.
        logger().error("Skipped the unreadable Firestore {} {}: {}", Platform::pub(std::string(Traits::noun)),
                       Platform::pub(document.path.id), Platform::priv(std::string(error.what())));
        result.present.insert(document.path.id);
        continue;
      }
      auto record = std::move(*decoded);
      if (record.id != document.path.id) {
        logMismatch(document.path.id);
        continue;
      }
      if (Traits::neverSynced(record.id)) continue;
      result.present.insert(record.id);
      if (const auto stamp = stampOf(document.fields)) result.stamps.insert_or_assign(record.id, *stamp);
      read.push_back(std::move(record));
    }
    for (const auto& gone : snapshot.vanished) result.vanished.insert(gone.path.id);
    auto loading = auth()->recoveryCode();
    const auto code = co_await std::move(loading);
    if (!code) {
      if (!Traits::noCodeIsQuiet) {
        logger().error("No recovery code found for user {}", Platform::privHash(*userID));
        throw FirestoreError(FirestoreError::Code::noRecoveryCode);
      }
      logger().error("Error decrypting {}: no recovery code", Platform::pub(std::string(Traits::collection)));
      co_return Pull{{}, {}, {}, {}, false, *userID};
    }
    for (auto& record : read) {
      if (Traits::isSealed(record)) {
        try {
          Traits::open(record, *code);
        } catch (const std::exception& error) {
          // Present all the same: a record this device cannot open is neither applied nor deleted.
          logger().error("Failed to decrypt fetched record {}: {}", Platform::priv(record.id),
                         Platform::priv(std::string(error.what())));
          continue;
        }
      }
      result.records.push_back(std::move(record));
    }
    co_return result;
  }

  static Platform::Async<std::vector<Record>> fetchAll() {
    auto pulling = pull(Platform::Cloud::Source::server);
    auto result = co_await std::move(pulling);
    co_return std::move(result.records);
  }

  static Platform::Async<void> sync() {
    if (!FirestoreHelper::isCloudSyncEnabled()) co_return;
    auto pulling = pull(Platform::Cloud::Source::server);
    auto cloud = co_await std::move(pulling);
    if (!cloud.complete) co_return;
    const auto cloudStamp = [&cloud](const std::string& id) -> std::optional<Platform::Date> {
      const auto found = cloud.stamps.find(id);
      if (found == cloud.stamps.end()) return std::nullopt;
      return found->second;
    };
    // Cloud copies older than one heard here, with the later stamp the copy here carries.
    std::map<std::string, Platform::Date> heardLater;
    for (const auto& record : cloud.records) {
      if (const auto later = heardLaterThan(record.id, cloudStamp(record.id))) heardLater.emplace(record.id, *later);
    }
    // What the user sees from here on: a later edit here is stamped after these copies.
    marks().heard(Traits::noun, cloud.stamps);
    // Not while an import is under way: what it wrote may yet roll back, and sent now it would
    // come back with the next pull.
    auto reading = Platform::Dependency<SwiftDataKey>{}()->readForPull([] { return Traits::fetchAll(); });
    const auto local = co_await std::move(reading);
    std::vector<Record> unknownToCloud;
    std::set<std::string> laterHere;
    // The deletions of the copies here the cloud lacks, and of those alone.
    std::vector<std::string> missing;
    for (const auto& record : local) {
      if (!Traits::neverSynced(record.id) && !cloud.present.contains(record.id)) missing.push_back(record.id);
    }
    std::map<std::string, Platform::Date> deletions;
    if (!missing.empty()) {
      auto asked = CloudDeletions::ofRecords(cloud.userID, Traits::noun, std::move(missing));
      deletions = co_await std::move(asked);
    }
    for (const auto& record : local) {
      if (Traits::neverSynced(record.id)) continue;
      if (cloud.present.contains(record.id)) {
        // Changed here after the cloud's copy was made, or the cloud went back to an older copy
        // than the one here: sent instead of taking the older copy.
        if (marks().keepsOver(Traits::noun, record.id, cloudStamp(record.id)) || heardLater.contains(record.id)) {
          laterHere.insert(record.id);
          unknownToCloud.push_back(Traits::fromLocal(record));
        }
        continue;
      }
      if (const auto deletion = deletions.find(record.id); deletion != deletions.end()) {
        // Deleted elsewhere: it goes here too, unless edited here after the deletion, when the edit
        // brings it back.
        const auto edited = marks().stamp(Traits::noun, record.id);
        if (!CloudDeletions::copyGoes(edited, deletion->second)) {
          unknownToCloud.push_back(Traits::fromLocal(record));
          continue;
        }
        auto removing = removeUnlessEditedSince(record.id, edited);
        co_await std::move(removing);
        continue;
      }
      if (cloud.vanished.contains(record.id)) {
        if (Traits::spared(record)) continue;
        auto removing = removeUnlessEditedSince(record.id, marks().stamp(Traits::noun, record.id));
        co_await std::move(removing);
      } else {
        unknownToCloud.push_back(Traits::fromLocal(record));
      }
    }
    // Deletions made here that the cloud never took (sync off, the session ended), or whose record
    // an older copy brought back (an edit held back elsewhere that landed after the deletion): the
    // cloud's copy goes unless it was edited after the deletion.
    std::set<std::string> localIDs;
    for (const auto& record : local) localIDs.insert(record.id);
    for (const auto& id : marks().deletions(Traits::noun)) {
      if (!cloud.present.contains(id)) marks().deletionTaken(Traits::noun, id);
    }
    // Copies of records neither held nor deleted here that may be older than a deletion let go
    // here (an edit held back elsewhere that landed late): weighed against the cloud's deletion
    // documents; the older go from the cloud again at the deletion's time, and a read that fails
    // applies none of them, which the next pull weighs again.
    std::map<std::string, std::optional<Platform::Date>> unsure;
    for (const auto& record : cloud.records) {
      if (!localIDs.contains(record.id) && !laterHere.contains(record.id) &&
          CloudDeletions::mayBeOlderThanAPrunedDeletion(marks(), Traits::noun, record.id, cloudStamp(record.id))) {
        unsure.emplace(record.id, cloudStamp(record.id));
      }
    }
    std::optional<std::map<std::string, Platform::Date>> older;
    if (!unsure.empty()) {
      auto weighing = CloudDeletions::olderThanKept(cloud.userID, Traits::noun, unsure);
      older = co_await std::move(weighing);
    }
    std::vector<std::pair<std::string, Platform::Date>> deletedHere;
    for (auto& record : cloud.records) {
      if (laterHere.contains(record.id)) continue;
      if (!localIDs.contains(record.id) && deletedAfter(record.id, cloudStamp(record.id))) {
        deletedHere.emplace_back(record.id, *marks().deletion(Traits::noun, record.id));
        continue;
      }
      if (unsure.contains(record.id)) {
        if (!older) continue;
        if (const auto found = older->find(record.id); found != older->end()) {
          deletedHere.emplace_back(record.id, found->second);
          continue;
        }
      }
      const auto stamp = cloudStamp(record.id);
      auto applying = applyUnlessDeletedAfter(std::move(record), stamp);
      co_await std::move(applying);
    }
    // At the time the user deleted them, which an edit made elsewhere meanwhile is weighed against.
    for (auto& [id, at] : deletedHere) {
      auto removing = removeAt(std::move(id), at);
      co_await std::move(removing);
    }
    // The deletions the cloud took whose documents it keeps leave no mark here.
    auto pruning = CloudDeletions::pruneTaken(cloud.userID, Traits::noun, Platform::Dependency<SwiftDataKey>{}(),
                                              cloud.present);
    co_await std::move(pruning);
    for (auto& record : unknownToCloud) {
      std::string id = record.id;
      // An edit here keeps its own stamp; a copy sent back keeps the stamp of the copy it is.
      auto stamp = marks().stamp(Traits::noun, id);
      if (const auto later = heardLater.find(id); !stamp && later != heardLater.end()) stamp = later->second;
      auto uploading = oversized().upload(send(std::move(record), stamp), logger(), Traits::noun, std::move(id));
      co_await std::move(uploading);
    }
  }

  static Platform::Async<std::optional<Platform::Cloud::Registration>> listen() {
    if (!FirestoreHelper::isCloudSyncEnabled()) co_return std::nullopt;
    auto asking = auth()->currentUserID();
    const auto userID = co_await std::move(asking);
    if (!userID) co_return std::nullopt;
    const auto database = CloudDocuments::database();
    auto queue = std::make_shared<SerialChangeQueue>();
    co_return database->listen(
        CloudDocuments::ownedBy(Traits::collection, *userID),
        [queue](const Platform::Cloud::QuerySnapshot* snapshot, const Platform::Cloud::CloudError* error) {
          if (CloudDocuments::listenerClosedHere(error, Traits::collection)) return;
          if (error || !snapshot) {
            logger().error("{} snapshot listener failed: {}", Platform::pub(std::string(Traits::collection)),
                           Platform::priv(std::string(error ? error->what() : "no snapshot")));
            return;
          }
          // Switching cloud sync off silences the listener (the facade also detaches it).
          if (!queue->withItsValues(FirestoreHelper::isCloudSyncEnabled)) return;
          for (const auto& change : snapshot->changes) {
            if (change.document.hasPendingWrites) continue;
            queue->push([change] { return applyChange(change); });
          }
        });
  }

 private:
  static const Platform::Logger& logger() {
    static const Platform::Logger instance{std::string(Traits::category)};
    return instance;
  }

  static OversizedRecordReport& oversized() {
    static OversizedRecordReport instance;
    return instance;
  }

  static Platform::Async<void> markEdited(std::shared_ptr<ModelActorDatabase> store, std::string id,
                                          std::shared_ptr<std::optional<Platform::Date>> stamp) {
    *stamp = store->editMarks().edited(Traits::noun, id, Platform::Dependency<Platform::DateKey>{}()());
    co_return;
  }

  // The stamp of a copy heard here that is later than the cloud's copy stamped `cloud` (a copy
  // without a stamp is the oldest). The cloud goes back to an older copy when a computer sends a
  // write again whose answer was lost (its commit had landed) after another computer's later edit
  // landed: the copy here is that later edit, and the cloud must hold it again.
  static std::optional<Platform::Date> heardLaterThan(const std::string& id, std::optional<Platform::Date> cloud) {
    const auto heard = marks().heardStamp(Traits::noun, id);
    if (!heard || (cloud && cloud->microsecondsSince1970() >= heard->microsecondsSince1970())) return std::nullopt;
    return heard;
  }

  // This computer's copy of the record, sent again stamped `stamp`: the stamp of the copy it holds.
  static Platform::Async<void> sendHeldCopy(std::string id, Platform::Date stamp) {
    auto reading = Traits::fetchAll();
    const auto local = co_await std::move(reading);
    for (const auto& record : local) {
      if (record.id != id) continue;
      auto sending = send(Traits::fromLocal(record), stamp);
      co_await std::move(sending);
      co_return;
    }
  }

  // Whether this computer's store holds the record: a count in the store, not the kind's whole
  // list (whose read also renumbers the list and sends the new places).
  static Platform::Async<bool> holds(std::string id) {
    return Platform::Dependency<SwiftDataKey>{}()->template holds<typename Traits::Stored>(std::move(id));
  }

  // A copy from the cloud, edited at `stamp`, applied in the store's turn that finds the record
  // still held or not deleted here since: a purge that landed while the copy was weighed (after a
  // pull read the store, or the listener the marks) leaves nothing that brings the record back.
  static Platform::Async<void> applyUnlessDeletedAfter(Record record, std::optional<Platform::Date> stamp) {
    const std::string id = record.id;
    auto applying = Platform::Dependency<SwiftDataKey>{}()->template unlessDeletedAfter<typename Traits::Stored>(
        Traits::noun, id, stamp, [record = std::move(record)] { return Traits::applyRemote(record); });
    if (!co_await std::move(applying)) {
      logger().debug("Dropped the cloud's copy of {} {}, deleted here meanwhile", Platform::pub(std::string(Traits::noun)),
                     Platform::priv(id));
    }
  }
  // Whether the record was deleted here after the cloud's copy stamped `cloud` was made (a copy
  // without a stamp is the oldest); a copy edited after the deletion ends the deletion's mark.
  static bool deletedAfter(const std::string& id, std::optional<Platform::Date> cloud) {
    const auto at = marks().deletion(Traits::noun, id);
    if (!at) return false;
    if (!cloud || *cloud <= *at) return true;
    marks().forgetDeletion(Traits::noun, id);
    return false;
  }

  // Takes the record out of the store here and forgets its marks, in one turn of the store and only
  // while its edit mark is still `weighed`, the one its removal was weighed against: an edit saved
  // since (a save marks the record in its own turn, or in the turn after it, which queues its
  // upload and so sends the record again) is later than the deletion and stays. Whether it went.
  static Platform::Async<bool> removeUnlessEditedSince(std::string id, std::optional<Platform::Date> weighed) {
    const auto store = Platform::Dependency<SwiftDataKey>{}();
    auto removing = store->run([store, id, weighed](Platform::ModelContext& context) {
      auto& edits = store->editMarks();
      if (edits.stamp(Traits::noun, id) != weighed) return false;
      auto records = context.fetch(Platform::FetchDescriptor<typename Traits::Stored>(Platform::Property("id") == id));
      if (!records.empty()) context.remove(records.front());
      edits.forget(Traits::noun, id);
      return true;
    });
    if (!co_await std::move(removing)) co_return false;
    Platform::Shared{Traits::shown}.remove(id);
    co_return true;
  }

  // Whether the edit here the cloud has not shown back is later than the deletion the cloud keeps;
  // without either the removal goes; with an edit here and a deletion that cannot be read, the
  // copy stays until the next pull weighs it.
  static Platform::Async<bool> editedHereAfterItsDeletion(std::string id, std::optional<Platform::Date> edited) {
    if (!edited) co_return false;
    try {
      auto asking = auth()->currentUserID();
      const auto userID = co_await std::move(asking);
      if (!userID) co_return false;
      auto asked = CloudDeletions::ofRecord(*userID, Traits::noun, std::move(id));
      const auto deletion = co_await std::move(asked);
      co_return deletion && !CloudDeletions::copyGoes(edited, *deletion);
    } catch (const Platform::CancellationError&) {
      throw;
    } catch (const std::exception&) {
      co_return true;
    }
  }

  static void logMismatch(const std::string& documentID) {
    logger().error("Skipped the Firestore document {} whose id field differs", Platform::priv(documentID));
  }

  static Platform::Async<void> applyChange(Platform::Cloud::DocumentChange change) {
    std::optional<Record> decoded;
    try {
      decoded = Traits::decode(change.document.fields);
    } catch (const std::exception&) {
      co_return;
    }
    Record record = std::move(*decoded);
    if (record.id != change.document.path.id) {
      logMismatch(change.document.path.id);
      co_return;
    }
    if (Traits::neverSynced(record.id)) co_return;
    auto loading = auth()->recoveryCode();
    const auto code = co_await std::move(loading);
    if (!code || !Traits::isSealed(record)) co_return;
    const std::string id = record.id;
    try {
      if (change.type == Platform::Cloud::DocumentChange::Type::removed) {
        // A deletion queued elsewhere while offline can reach the cloud after a later edit made
        // here: that edit stays, and the next pull sends it again.
        const auto weighed = marks().stamp(Traits::noun, id);
        auto weighing = editedHereAfterItsDeletion(id, weighed);
        if (co_await std::move(weighing)) co_return;
        // The weighing may have waited for the cloud: an edit saved meanwhile is later than the
        // deletion and stays.
        auto removing = removeUnlessEditedSince(id, weighed);
        if (!co_await std::move(removing)) {
          logger().debug("Kept {} {}, edited after its removal was weighed", Platform::pub(std::string(Traits::noun)),
                         Platform::priv(id));
          co_return;
        }
        marks().deletionTaken(Traits::noun, id);
        logger().notice("Removed Firestore-deleted record {} from local storage", Platform::priv(id));
        co_return;
      }
      // A later edit or deletion here stays; the pull sends it if its own write does not reach
      // the cloud.
      const auto stamp = stampOf(change.document.fields);
      if (marks().keepsOver(Traits::noun, id, stamp)) co_return;
      if (deletedAfter(id, stamp)) {
        // An older copy than the deletion made here (an upload that was on its way): out of the
        // cloud again at once, before another computer takes it for good.
        auto removing = removeAt(id, *marks().deletion(Traits::noun, id));
        co_await std::move(removing);
        co_return;
      }
      // Of a record not held here, it may be older than a deletion let go here: weighed against the
      // cloud's document, and left to the next pull when that cannot be read.
      bool weighs = CloudDeletions::mayBeOlderThanAPrunedDeletion(marks(), Traits::noun, id, stamp);
      if (weighs) {
        auto looking = holds(id);
        weighs = !co_await std::move(looking);
      }
      if (weighs) {
        auto asking = auth()->currentUserID();
        const auto userID = co_await std::move(asking);
        if (!userID) co_return;
        auto weighing = CloudDeletions::olderThanKept(*userID, Traits::noun, {{id, stamp}});
        const auto older = co_await std::move(weighing);
        if (!older) co_return;
        if (const auto found = older->find(id); found != older->end()) {
          auto removing = removeAt(id, found->second);
          co_await std::move(removing);
          co_return;
        }
      }
      // An older copy than one heard here: the later copy here goes back to the cloud.
      if (const auto later = heardLaterThan(id, stamp)) {
        auto resending = sendHeldCopy(id, *later);
        co_await std::move(resending);
        co_return;
      }
      if (stamp) marks().heard(Traits::noun, {{id, *stamp}});
      Traits::open(record, *code);
      auto applying = applyUnlessDeletedAfter(std::move(record), stamp);
      co_await std::move(applying);
      logger().debug("Synced Firestore record {}", Platform::priv(id));
    } catch (const std::exception& error) {
      logger().error("Failed to apply the Firestore change of {}: {}", Platform::priv(id),
                     Platform::priv(std::string(error.what())));
    }
  }
};

}  // namespace Vorna
