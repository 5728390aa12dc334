#pragma once

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"

namespace Vorna {
class ModelActorDatabase;
class RecordEditMarks;
}  // namespace Vorna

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

// The deletions this computer made that the cloud took, of the kind's records the cloud does not
// hold (not in `present`), weighed against the server's deletion documents, read by id: each the
// server keeps stamped as late or later goes from the marks, its document protecting from then on
// what the mark did (RecordEditMarks::deletionsKept); for each the server lacks or keeps stamped
// earlier (the record's document was gone already when it was deleted here), the deletion document
// is written, so the next pull lets it go. A read or write that fails is logged and leaves the
// marks for the next pull.
[[nodiscard]] Platform::Async<void> pruneTaken(std::string userID, std::string kind,
                                               std::shared_ptr<ModelActorDatabase> store, std::set<std::string> present);

// Whether a copy of the record `id` of `kind` stamped `stamp` (none: no stamp, the oldest), which
// the marks here neither keep over nor delete, is to be weighed against the server's deletion
// document before it is applied: stamped no later than a deletion let go here, it may be an edit
// older than that deletion that landed late. A later copy cannot be, and needs no read.
bool mayBeOlderThanAPrunedDeletion(const RecordEditMarks& marks, std::string_view kind, std::string_view id,
                                   std::optional<Platform::Date> stamp);

// Of the copies of the kind's records (by id, with the stamps they carry), those older than the
// deletion the server keeps of their record, by id with that deletion's time (the time to delete
// them from the cloud again with).
// None when a read failed (logged): nothing of them is to be applied, the next pull weighs them.
[[nodiscard]] Platform::Async<std::optional<std::map<std::string, Platform::Date>>> olderThanKept(
    std::string userID, std::string kind, std::map<std::string, std::optional<Platform::Date>> copies);

}  // namespace Vorna::CloudDeletions
