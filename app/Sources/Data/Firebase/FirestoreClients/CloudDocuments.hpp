#pragma once

#include <exception>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Cloud/DatabaseTypes.hpp"
#include "platform/Cloud/Query.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Platform::Cloud {
class CloudError;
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
// The same for the documents a read already found.
[[nodiscard]] Platform::Async<void> deleteFound(Platform::Cloud::QuerySnapshot found);

// Keeps one document per user in `collection`: deletes every document of the user's whose id is
// not the user id, one after another. Throws the read's error and a rejected delete's.
[[nodiscard]] Platform::Async<void> deleteOtherDocuments(std::string collection, std::string userID);

// What kind of failure an error is, in words a log may keep: its type and case
// ("CloudError.permissionDenied", "FirestoreError.noRecoveryCode"), never its text, which may
// quote the user's data.
std::string failureKind(const std::exception& error);

// Whether a listener's end is this computer's own doing: a sign-out, a sign-in as another user or
// the program quitting ends every listener with CANCELLED. That is no failure: it is logged at
// debug for `listener` and true is returned; any other end gives false.
bool listenerClosedHere(const Platform::Cloud::CloudError* error, std::string_view listener);
// Writes only the "index" field (with the owner's "userID") of the record's document, a merge
// that leaves every other field as the cloud holds it; nothing behind a closed gate or when the
// user has no such document (a merge would make a partial one).
[[nodiscard]] Platform::Async<void> setIndexWhereHeld(std::string collection, std::string id, std::int64_t index);

}  // namespace Vorna::CloudDocuments
