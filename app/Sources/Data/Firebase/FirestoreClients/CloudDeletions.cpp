/*
 * Records in the cloud when a record was deleted, and weighs those times against copies and marks
 * held elsewhere. Deleting a record writes its deletion document first and removes the record's
 * own documents after. Reads of deletions pass through take, which drops documents it cannot
 * trust, so callers see only a map from record id to time. Times are compared in whole
 * microseconds throughout, and a tie goes to the deletion.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/CloudDeletions.hpp"

#include <exception>
#include <utility>

#include "app/Sources/Data/Firebase/FirestoreClients/CloudDocuments.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/DeletionDocument.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/RecordEditMarks.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna::CloudDeletions {

namespace {

const Platform::Logger& logger() {
  static const Platform::Logger instance{"CloudDeletions"};
  return instance;
}

// Narrows the user's deletions to one kind; ofRecord adds the record id on top.
Platform::Cloud::Query deletionsOf(const std::string& userID, std::string kind) {
  auto query = CloudDocuments::ownedBy(DeletionDocument::collection, userID);
  query.where("kind", Platform::Cloud::Query::Operator::equal, std::move(kind));
  return query;
}

// The deletion the document holds, kept by record id; an unreadable one is skipped with a log line.
void take(const Platform::Cloud::DocumentSnapshot& document, std::map<std::string, Platform::Date>& deletions) {
  // Errors are caught per document, so one bad deletion does not cost the caller the others.
  try {
    const auto deletion = DeletionDocument::decode(document.fields);
    // The document id is derived from kind and record id, so it must match the fields; otherwise
    // the time could be applied to a different record.
    if (DeletionDocument::documentID(deletion.kind, deletion.id) != document.path.id) {
      logger().error("Skipped the deletion {} whose id field differs", Platform::priv(document.path.id));
      return;
    }
    deletions.insert_or_assign(deletion.id, deletion.deletedAt);
  } catch (const std::exception& error) {
    logger().error("Skipped the unreadable deletion {}: {}", Platform::pub(document.path.id),
                   Platform::priv(std::string(error.what())));
  }
}

std::map<std::string, Platform::Date> read(const Platform::Cloud::QuerySnapshot& snapshot) {
  std::map<std::string, Platform::Date> deletions;
  for (const auto& document : snapshot.documents) take(document, deletions);
  return deletions;
}

// Queues the deletion's document (a later deletion of the same record replaces it).
Platform::Async<void> keep(Platform::Cloud::Database& database, const std::string& userID, const DeletionDocument& deletion) {
  return database.set(
      Platform::Cloud::DocPath(DeletionDocument::collection, DeletionDocument::documentID(deletion.kind, deletion.id)),
      deletion.encode(userID));
}

}  // namespace

Platform::Async<void> deleteRecord(std::string userID, std::string collection, std::string kind, std::string id,
                                   Platform::Date at) {
  const auto database = CloudDocuments::database();
  auto reading = database->get(CloudDocuments::ownedRecord(std::move(collection), userID, id));
  auto found = co_await std::move(reading);
  // Ends before keep, so a record the cloud does not hold gets no deletion document here;
  // pruneTaken can write it later.
  if (found.documents.empty()) co_return;
  auto writing = keep(*database, userID, DeletionDocument{std::move(kind), std::move(id), at});
  // Must finish before the record's documents are deleted. If it throws, they are still there and
  // the deletion can be tried again.
  co_await std::move(writing);
  auto deleting = CloudDocuments::deleteFound(std::move(found));
  co_await std::move(deleting);
}

Platform::Async<std::map<std::string, Platform::Date>> ofRecords(std::string userID, std::string kind,
                                                                std::vector<std::string> ids) {
  const auto database = CloudDocuments::database();
  std::map<std::string, Platform::Date> deletions;
  for (const auto& id : ids) {
    // Reads one document after the other and from the server, so three ids cost three reads. A
    // failed read throws and discards what was gathered so far.
    auto reading = database->get(
        Platform::Cloud::DocPath(DeletionDocument::collection, DeletionDocument::documentID(kind, id)),
        Platform::Cloud::Source::server);
    const auto document = co_await std::move(reading);
    // Only the user's own, as the query by owner reads them.
    const auto owner = document.fields.find("userID");
    // Null when the owner field is missing, in which case the document is passed over like one
    // that belongs to somebody else.
    const auto* ownerID = owner == document.fields.end() ? nullptr : owner->second.get<std::string>();
    if (document.exists && ownerID && *ownerID == userID) take(document, deletions);
  }
  co_return deletions;
}

Platform::Async<std::optional<Platform::Date>> ofRecord(std::string userID, std::string kind, std::string id) {
  const auto database = CloudDocuments::database();
  auto query = deletionsOf(userID, std::move(kind));
  query.where("id", Platform::Cloud::Query::Operator::equal, id);
  auto reading = database->get(std::move(query), Platform::Cloud::Source::server);
  const auto deletions = read(co_await std::move(reading));
  // A deletion that take skipped is missing from the map, so it is answered like one that does not
  // exist.
  const auto found = deletions.find(id);
  if (found == deletions.end()) co_return std::nullopt;
  co_return found->second;
}

// With a deletion at 1000 microseconds, a copy edited at 1000 goes, one edited at 1001 stays, and
// one with no edit time goes.
bool copyGoes(std::optional<Platform::Date> editedHere, Platform::Date deletion) {
  // By whole microseconds, as the cloud orders the copy against the deletion.
  return !editedHere || editedHere->microsecondsSince1970() <= deletion.microsecondsSince1970();
}

Platform::Async<void> pruneTaken(std::string userID, std::string kind, std::shared_ptr<ModelActorDatabase> store,
                                 std::set<std::string> present) {
  auto taken = store->editMarks().takenDeletions(kind);
  // A record the cloud holds again is left out, so its mark is neither dropped nor written as a
  // deletion here.
  std::erase_if(taken, [&present](const auto& entry) { return present.contains(entry.first); });
  if (taken.empty()) co_return;
  std::vector<std::string> ids;
  ids.reserve(taken.size());
  for (const auto& [id, stamp] : taken) ids.push_back(id);
  try {
    auto reading = ofRecords(userID, kind, std::move(ids));
    const auto kept = co_await std::move(reading);
    // Done before the writes below, so marks the server already covers are released even if one of
    // those writes fails.
    store->editMarks().deletionsKept(kind, kept);
    // Gone from the cloud before it was deleted here, or deleted there earlier: the document this
    // deletion's own would have been, so that the next pull lets the mark go.
    const auto database = CloudDocuments::database();
    for (const auto& [id, stamp] : taken) {
      const auto found = kept.find(id);
      // With a local stamp of 500, a server deletion at 700 is enough and is skipped; one at 300,
      // or none, is replaced by a document stamped 500.
      if (found != kept.end() && found->second.microsecondsSince1970() >= stamp.microsecondsSince1970()) continue;
      auto writing = keep(*database, userID, DeletionDocument{kind, id, stamp});
      co_await std::move(writing);
    }
  } catch (const Platform::CancellationError&) {
    // Cancellation is passed on to the caller and not logged as a failed read or write.
    throw;
  } catch (const std::exception& error) {
    // The first failure ends the loop; documents written before it stay, and the remaining marks
    // wait for the next pull.
    logger().error("The deletions of {} the cloud took could not be weighed: {}", Platform::pub(kind),
                   Platform::priv(std::string(error.what())));
  }
}

bool mayBeOlderThanAPrunedDeletion(const RecordEditMarks& marks, std::string_view kind, std::string_view id,
                                   std::optional<Platform::Date> stamp) {
  const auto pruned = marks.prunedUpTo(kind);
  // Without a pruned deletion there is nothing to be older than, and a mark still held here
  // decides about the record itself.
  if (!pruned || marks.deletion(kind, id)) return false;
  // With deletions pruned up to 900, a copy stamped 900 or without a stamp needs the check, while
  // one stamped 901 does not.
  return !stamp || stamp->microsecondsSince1970() <= pruned->microsecondsSince1970();
}

Platform::Async<std::optional<std::map<std::string, Platform::Date>>> olderThanKept(
    std::string userID, std::string kind, std::map<std::string, std::optional<Platform::Date>> copies) {
  std::vector<std::string> ids;
  ids.reserve(copies.size());
  // The ids are copied because the stamps in copies are needed again once the server has answered.
  for (const auto& [id, stamp] : copies) ids.push_back(id);
  std::map<std::string, Platform::Date> kept;
  try {
    auto reading = ofRecords(std::move(userID), kind, std::move(ids));
    kept = co_await std::move(reading);
  } catch (const Platform::CancellationError&) {
    throw;
  } catch (const std::exception& error) {
    logger().error("Copies of {} could not be weighed against their deletions: {}", Platform::pub(kind),
                   Platform::priv(std::string(error.what())));
    // None is distinct from an empty map: empty means that no copy is older than its deletion,
    // none that nothing is known.
    co_return std::nullopt;
  }
  // Keeps only deletions that beat their copy: for a deletion at 600, a copy stamped 400 leaves
  // the entry in, and one stamped 800 removes it.
  std::erase_if(kept, [&copies](const auto& entry) {
    const auto copy = copies.find(entry.first);
    return copy == copies.end() || !copyGoes(copy->second, entry.second);
  });
  co_return kept;
}

}  // namespace Vorna::CloudDeletions
