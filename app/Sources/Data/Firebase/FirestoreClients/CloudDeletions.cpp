#include "app/Sources/Data/Firebase/FirestoreClients/CloudDeletions.hpp"

#include <exception>
#include <utility>

#include "app/Sources/Data/Firebase/FirestoreClients/CloudDocuments.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/DeletionDocument.hpp"
#include "platform/Cloud/Database.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Log/Logger.hpp"

namespace Vorna::CloudDeletions {

namespace {

const Platform::Logger& logger() {
  static const Platform::Logger instance{"CloudDeletions"};
  return instance;
}

Platform::Cloud::Query deletionsOf(const std::string& userID, std::string kind) {
  auto query = CloudDocuments::ownedBy(DeletionDocument::collection, userID);
  query.where("kind", Platform::Cloud::Query::Operator::equal, std::move(kind));
  return query;
}

// The deletion the document holds, kept by record id; an unreadable one is skipped with a log line.
void take(const Platform::Cloud::DocumentSnapshot& document, std::map<std::string, Platform::Date>& deletions) {
  try {
    const auto deletion = DeletionDocument::decode(document.fields);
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

}  // namespace

Platform::Async<void> deleteRecord(std::string userID, std::string collection, std::string kind, std::string id,
                                   Platform::Date at) {
  const auto database = CloudDocuments::database();
  auto reading = database->get(CloudDocuments::ownedRecord(std::move(collection), userID, id));
  auto found = co_await std::move(reading);
  if (found.documents.empty()) co_return;
  const DeletionDocument deletion{std::move(kind), std::move(id), at};
  auto writing = database->set(
      Platform::Cloud::DocPath(DeletionDocument::collection, DeletionDocument::documentID(deletion.kind, deletion.id)),
      deletion.encode(userID));
  co_await std::move(writing);
  auto deleting = CloudDocuments::deleteFound(std::move(found));
  co_await std::move(deleting);
}

Platform::Async<std::map<std::string, Platform::Date>> ofRecords(std::string userID, std::string kind,
                                                                std::vector<std::string> ids) {
  const auto database = CloudDocuments::database();
  std::map<std::string, Platform::Date> deletions;
  for (const auto& id : ids) {
    auto reading = database->get(
        Platform::Cloud::DocPath(DeletionDocument::collection, DeletionDocument::documentID(kind, id)),
        Platform::Cloud::Source::server);
    const auto document = co_await std::move(reading);
    // Only the user's own, as the query by owner reads them.
    const auto owner = document.fields.find("userID");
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
  const auto found = deletions.find(id);
  if (found == deletions.end()) co_return std::nullopt;
  co_return found->second;
}

bool copyGoes(std::optional<Platform::Date> editedHere, Platform::Date deletion) {
  // By whole microseconds, as the cloud orders the copy against the deletion.
  return !editedHere || editedHere->microsecondsSince1970() <= deletion.microsecondsSince1970();
}

}  // namespace Vorna::CloudDeletions
