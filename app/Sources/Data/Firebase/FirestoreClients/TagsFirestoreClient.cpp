/*
 * Fits tags to the generic SyncedRecordClient, which does the uploading, deleting, listening and
 * pulling. TagTraits supplies what is particular to tags: the collection, the coding and sealing
 * of a document, and access to the local tag database. LiveTagsClient passes its calls to that
 * instantiation and holds no state of its own. Only fetchTags adds a step, turning documents into
 * tags.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/TagsFirestoreClient.hpp"

#include "app/Sources/Data/Firebase/FirestoreClients/SyncedRecordClient.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/TagDocument.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/SwiftDataKey.hpp"
#include "app/Sources/Data/SwiftData/SDUserTag.hpp"
#include "app/Sources/Data/SwiftData/TagDatabase.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

struct TagTraits {
  using Record = TagDocument;
  using Stored = SDUserTag;
  static constexpr const char* collection = "tags";
  static constexpr const char* category = "TagsFirestoreClient";
  static constexpr const char* noun = "tag";
  static constexpr bool noCodeIsQuiet = false;

  static Platform::Cloud::Map encode(const Record& document) { return document.encode(); }
  static Record decode(const Platform::Cloud::Map& fields) { return TagDocument::decode(fields); }
  static void seal(Record& document, const std::string& code) { document.encryptFields(code); }
  static void open(Record& document, const std::string& code) { document.decryptFields(code); }
  static bool isSealed(const Record& document) { return document.isEncrypted; }
  // No id is held back from the cloud, whatever its value; spared likewise makes no exception for
  // a tag.
  static bool neverSynced(const std::string&) { return false; }
  static bool spared(const ZelCore::UserTag&) { return false; }
  static Record fromLocal(const ZelCore::UserTag& tag) { return TagDocument::of(tag); }

  static Platform::Async<Platform::IdentifiedArray<ZelCore::UserTag>> fetchAll() {
    // The database is looked up on each call instead of being kept, so these functions need no
    // set-up.
    return Platform::Dependency<DataManagerKey>{}().tagDB->fetchAllTags();
  }
  static Platform::Async<void> applyRemote(Record document) {
    // The document must be opened by now, since tag() drops isEncrypted and a sealed name would be
    // stored as ciphertext.
    return Platform::Dependency<DataManagerKey>{}().tagDB->applyRemoteTag(document.tag());
  }
  static constexpr const auto& shown = SharedKeys::allTags;  // what the windows show of the kind
};

using Tags = SyncedRecordClient<TagTraits>;

class LiveTagsClient final : public TagsFirestoreClient {
 public:
  // The document handed over still has a plain name and an empty owner; sealing it is left to the
  // shared upload through seal.
  Platform::Async<void> uploadTag(ZelCore::UserTag tag) const override { return Tags::upload(TagDocument::of(tag)); }
  Platform::Async<void> deleteTag(std::string id) const override { return Tags::remove(std::move(id)); }
  Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const override { return Tags::listen(); }
  Platform::Async<void> syncTags() const override { return Tags::sync(); }
  Platform::Async<std::vector<ZelCore::UserTag>> fetchTags() const override {
    auto fetching = Tags::fetchAll();
    const auto documents = co_await std::move(fetching);
    std::vector<ZelCore::UserTag> tags;
    tags.reserve(documents.size());
    // The owner's id and the encryption flag are lost here, so callers get plain tags in the order
    // the documents came.
    for (const auto& document : documents) tags.push_back(document.tag());
    co_return tags;
  }
};

}  // namespace

// A client that does not override this reports an empty list, which a caller cannot tell from a
// user without tags.
Platform::Async<std::vector<ZelCore::UserTag>> TagsFirestoreClient::fetchTags() const {
  co_return std::vector<ZelCore::UserTag>{};
}

std::shared_ptr<TagsFirestoreClient> TagsFirestoreClient::live() { return std::make_shared<LiveTagsClient>(); }

}  // namespace Vorna
