#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna::CloudDeletions {

// The user's deletions kept in the cloud ("deletions", see DeletionDocument): a deletion that
// reached the cloud leaves the time it was made, which a pull or a listener weighs against an edit
// made elsewhere while that computer had not heard of it.

// Deletes the user's document of the record `id` of `collection`, leaving the deletion of the
// record of `kind` made at `at` in its place (queued before the document's own deletion; a later
// deletion of the same record replaces it). Nothing is written when the cloud holds no such
// document. Fails as CloudDocuments::deleteMatching does.
[[nodiscard]] Platform::Async<void> deleteRecord(std::string userID, std::string collection, std::string kind,
                                                 std::string id, Platform::Date at);

// The server's deletions of the records `ids` of `kind` that it has, by record id: each read by its
// own document, so a pull that lacks a few records pays for those, not for every deletion the
// account ever made. An unreadable document is skipped with a log line.
[[nodiscard]] Platform::Async<std::map<std::string, Platform::Date>> ofRecords(std::string userID, std::string kind,
                                                                               std::vector<std::string> ids);
// The server's deletion of one record, if it has one.
[[nodiscard]] Platform::Async<std::optional<Platform::Date>> ofRecord(std::string userID, std::string kind, std::string id);

// Whether a copy here that the cloud no longer holds goes: deleted elsewhere at `deletion`, it
// stays (and is sent again) only when edited here after that (`editedHere`, none: not since the
// cloud showed it).
bool copyGoes(std::optional<Platform::Date> editedHere, Platform::Date deletion);

}  // namespace Vorna::CloudDeletions
