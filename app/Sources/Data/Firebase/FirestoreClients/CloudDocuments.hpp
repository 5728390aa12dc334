#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/Cloud/Query.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Platform::Cloud {
class Database;
}

namespace Vorna::CloudDocuments {

// The document database of the `cloudPlatform` key. Throws CloudError unavailable, with the
// settings' configuration sentence, when the cloud is not configured.
std::shared_ptr<Platform::Cloud::Database> database();

// The query of one user's documents of `collection`: an equality filter on "userID".
Platform::Cloud::Query ownedBy(std::string collection, const std::string& userID);
// The same narrowed to the documents whose "id" field is `id`.
Platform::Cloud::Query ownedRecord(std::string collection, const std::string& userID, const std::string& id);

// Deletes every document `query` finds, one after another, each waited for at most 10 s: a delete
// still queued then (offline) stays queued and is logged at info, no failure. Throws the read's
// error and a rejected delete's, leaving the later documents.
[[nodiscard]] Platform::Async<void> deleteMatching(Platform::Cloud::Query query);

// Keeps one document per user in `collection`: deletes every document of the user's whose id is
// not the user id, one after another. Throws the read's error and a rejected delete's.
[[nodiscard]] Platform::Async<void> deleteOtherDocuments(std::string collection, std::string userID);

// Writes only the "index" field (with the owner's "userID") of the record's document, a merge
// that leaves every other field as the cloud holds it; nothing behind a closed gate or when the
// user has no such document (a merge would make a partial one).
[[nodiscard]] Platform::Async<void> setIndexWhereHeld(std::string collection, std::string id, std::int64_t index);

}  // namespace Vorna::CloudDocuments
