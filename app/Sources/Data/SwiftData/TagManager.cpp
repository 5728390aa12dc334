/*
 * Carries each tag operation through the local store, the shared "allTags" and the cloud, in that
 * order, awaiting each step before the next starts. A local edit ends with an upload, a tag from
 * the cloud stops at "allTags", and deleting a tag also passes through the task store. The store
 * and the cloud client are looked up through their dependency keys when an operation runs, so
 * nothing is held between calls.
 */
#include "app/Sources/Data/SwiftData/TagDatabase.hpp"

#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDUserTag.hpp"
#include "app/Sources/Data/SwiftData/TaskDatabase.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Dependencies/Keys.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

using ZelCore::UserTag;

namespace {

std::shared_ptr<ModelActorDatabase> tagStore() { return Platform::Dependency<SwiftDataKey>{}(); }
std::shared_ptr<const TagsFirestoreClient> tagCloud() { return Platform::Dependency<FirestoreClientKey>{}()->tagsClient; }

}  // namespace

Platform::Async<std::optional<UserTag>> TagDatabase::fetchTag(std::string id) const {
  auto reading = tagStore()->fetchTag(std::move(id));
  co_return co_await std::move(reading);
}

Platform::Async<Platform::IdentifiedArray<UserTag>> TagDatabase::fetchAllTags() const {
  auto reading = tagStore()->fetchTags();
  co_return Platform::IdentifiedArray<UserTag>(co_await std::move(reading));
}

// The lookup keeps ids unique: a known id becomes an update, so the plain append further down
// meets only ids the store did not hold.
Platform::Async<void> TagDatabase::addTag(UserTag tag) const {
  auto looking = fetchTag(tag.id);
  if (co_await std::move(looking)) {
    auto updating = updateTag(std::move(tag));
    co_await std::move(updating);
    co_return;
  }
  auto inserting = tagStore()->insert(SDUserTag::initFromUserTag(tag));
  co_await std::move(inserting);
  Platform::Shared(SharedKeys::allTags).append(tag);
  auto uploading = tagCloud()->uploadTag(std::move(tag));
  co_await std::move(uploading);
}

Platform::Async<void> TagDatabase::updateTag(UserTag tag) const {
  auto writing = tagStore()->updateTag(tag, true);
  co_await std::move(writing);
  Platform::Shared(SharedKeys::allTags).upsert(tag);
  auto uploading = tagCloud()->uploadTag(std::move(tag));
  co_await std::move(uploading);
}

// The lookup chooses between update and add, and both paths end in an upsert, which fits whether
// or not "allTags" already lists the tag.
Platform::Async<void> TagDatabase::applyRemoteTag(UserTag tag) const {
  const auto db = tagStore();
  auto looking = db->fetchTag(tag.id);
  if (co_await std::move(looking)) {
    auto updating = db->updateTag(tag, true);
    co_await std::move(updating);
  } else {
    auto adding = db->addTag(tag);
    co_await std::move(adding);
  }
  Platform::Shared(SharedKeys::allTags).upsert(std::move(tag));
}

Platform::Async<void> TagDatabase::deleteTag(std::string id) const {
  // Deleted here before the store lets it go: an upload still on its way finds it so and queues
  // nothing (ModelActorDatabase::unlessDeletedHere).
  tagStore()->editMarks().deleted("tag", id, Platform::Dependency<Platform::DateKey>{}()());
  auto deleting = tagStore()->deleteTag(id);
  co_await std::move(deleting);
  // Tasks lose the tag after its record is gone and before "allTags" changes. If this throws, the
  // tag is still listed there and its cloud copy remains. The id is passed on by copy until the
  // last step, which may move it.
  auto untagging = Platform::Dependency<DataManagerKey>{}().taskDB->updateTasksForTag(id);
  co_await std::move(untagging);
  Platform::Shared(SharedKeys::allTags).remove(id);
  auto cloudDeleting = tagCloud()->deleteTag(std::move(id));
  co_await std::move(cloudDeleting);
}

Platform::Async<void> TagDatabase::deleteAllTags() const {
  const auto db = tagStore();
  auto reading = db->fetchTags();
  const auto stored = co_await std::move(reading);
  // Walks the list read beforehand, so deleting does not disturb the loop. A failure part way
  // leaves "allTags" untouched, though the earlier deletions have already been made.
  for (const auto& tag : stored) {
    auto deleting = db->deleteTag(tag.id);
    co_await std::move(deleting);
  }
  Platform::Shared(SharedKeys::allTags).set({});
}

Platform::Async<void> TagDatabase::syncLocalChanges() const {
  auto reading = fetchAllTags();
  const auto tags = co_await std::move(reading);
  // One client serves the whole pass, and the shared pointer keeps it alive across the awaits.
  const auto client = tagCloud();
  for (const auto& tag : tags) {
    auto uploading = client->uploadTag(tag);
    co_await std::move(uploading);
  }
}

}  // namespace Vorna
