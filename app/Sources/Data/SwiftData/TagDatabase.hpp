#pragma once

#include <optional>
#include <string>

#include "core/Sources/Models/UserTag.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

// The user's tags, kept in step in the local store, "allTags" and the cloud (`firestoreClient`'s
// tagsClient). Tags are stored and passed whole, never changed here. "allTags" changes only after
// the store step of the same operation succeeded; every failure reaches the caller unchanged.
// Keeps no state.
class TagDatabase {
 public:
  [[nodiscard]] Platform::Async<std::optional<ZelCore::UserTag>> fetchTag(std::string id) const;
  // Every stored tag, oldest first; "allTags" is not written.
  [[nodiscard]] Platform::Async<Platform::IdentifiedArray<ZelCore::UserTag>> fetchAllTags() const;
  // A stored id: updateTag. Otherwise stored (pending until the next save), appended, uploaded.
  [[nodiscard]] Platform::Async<void> addTag(ZelCore::UserTag tag) const;
  // Saves the stored tag with the id (nothing when there is none), sets it in "allTags", uploads it.
  [[nodiscard]] Platform::Async<void> updateTag(ZelCore::UserTag tag) const;
  // A tag from the cloud: inserted or updated, set in "allTags"; nothing is uploaded.
  [[nodiscard]] Platform::Async<void> applyRemoteTag(ZelCore::UserTag tag) const;
  // Removes the tag (saved with the task saves, else at the next save), takes it off every task,
  // removes it from "allTags" and deletes its cloud documents.
  [[nodiscard]] Platform::Async<void> deleteTag(std::string id) const;
  // The local wipe: every stored tag (pending until the next save), then "allTags" emptied.
  [[nodiscard]] Platform::Async<void> deleteAllTags() const;
  // Uploads every stored tag in order; the first failure ends the pass.
  [[nodiscard]] Platform::Async<void> syncLocalChanges() const;
};

}  // namespace Vorna
