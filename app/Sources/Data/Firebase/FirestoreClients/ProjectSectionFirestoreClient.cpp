/*
 * Fits sections into the same generic record client that projects use. SectionTraits names the
 * collection and says how a section is coded, sealed and stored locally, and LiveSectionClient
 * passes its calls to the resulting Sections type. Index uploads bypass that type and go to
 * CloudDocuments, under the collection name the traits hold.
 */
#include "app/Sources/Data/Firebase/FirestoreClients/ProjectSectionFirestoreClient.hpp"

#include "app/Sources/Data/Firebase/FirestoreClients/RecordDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/SyncedRecordClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/SwiftDataKey.hpp"
#include "app/Sources/Data/SwiftData/SDProjectSection.hpp"
#include "app/Sources/Data/SwiftData/SectionDatabase.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

// A document of "projectSections": the section's own keys, its title sealed.
struct SectionTraits {
  using Record = ZelCore::ProjectSection;
  using Stored = SDProjectSection;
  static constexpr const char* collection = "projectSections";
  static constexpr const char* category = "ProjectSectionFirestoreClient";
  static constexpr const char* noun = "section";
  static constexpr bool noCodeIsQuiet = false;

  // The empty list means no key is treated as a date: a number such as 12.5 is written as the
  // number 12.5, not as a timestamp.
  static Platform::Cloud::Map encode(const Record& section) { return RecordDocument::fields(section.toJson(), {}); }
  // With no listed keys the check for a missing timestamp cannot fail here. A timestamp found in
  // the document is still turned into the record form's date, and one outside the supported years
  // throws.
  static Record decode(const Platform::Cloud::Map& fields) { return Record::decode(RecordDocument::record(fields, {})); }
  static void seal(Record& section, const std::string& code) { section.encryptFields(code); }
  static void open(Record& section, const std::string& code) { section.decryptFields(code); }
  static bool isSealed(const Record& section) { return section.isEncrypted; }
  // Sections have no built-in ids, so none is held back from the cloud by its id alone.
  static bool neverSynced(const std::string&) { return false; }
  // A section still waiting for its upload is kept.
  static bool spared(const Record& section) { return section.hadChanges; }
  // The local database hands out the same type that is encoded, so no conversion is needed.
  static Record fromLocal(const Record& record) { return record; }

  // The data manager is looked up at each call, here and in applyRemote, so the traits keep no
  // database of their own.
  static Platform::Async<Platform::IdentifiedArray<Record>> fetchAll() {
    return Platform::Dependency<DataManagerKey>{}().sectionDB->fetchAllSections();
  }
  static Platform::Async<void> applyRemote(Record section) {
    return Platform::Dependency<DataManagerKey>{}().sectionDB->applyRemoteSection(std::move(section));
  }
  static constexpr const auto& shown = SharedKeys::allSections;  // what the windows show of the kind
};

using Sections = SyncedRecordClient<SectionTraits>;

class LiveSectionClient final : public ProjectSectionFirestoreClient {
 public:
  Platform::Async<void> uploadSection(ZelCore::ProjectSection section) const override {
    return Sections::upload(std::move(section));
  }
  // By the owner's query like every other kind, never by a bare path.
  Platform::Async<void> deleteSection(std::string id) const override { return Sections::remove(std::move(id)); }
  Platform::Async<void> uploadIndex(std::string id, std::int64_t index) const override {
    // Taking the name from the traits keeps index writes in the same collection as the other
    // section calls. There is no id check before it, as there is for projects, because no section
    // is exempt.
    return CloudDocuments::setIndexWhereHeld(SectionTraits::collection, std::move(id), index);
  }
  Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const override {
    return Sections::listen();
  }
  Platform::Async<void> syncSections() const override { return Sections::sync(); }
  Platform::Async<std::vector<ZelCore::ProjectSection>> fetchSections() const override {
    return Sections::fetchAll();
  }
};

}  // namespace

// This base form answers without asking the cloud, so a client that does not override it gives an
// empty list even when sections exist.
Platform::Async<std::vector<ZelCore::ProjectSection>> ProjectSectionFirestoreClient::fetchSections() const {
  co_return std::vector<ZelCore::ProjectSection>{};
}

// LiveSectionClient has no data members, so each call can make a new one without losing or
// splitting any state.
std::shared_ptr<ProjectSectionFirestoreClient> ProjectSectionFirestoreClient::live() { return std::make_shared<LiveSectionClient>(); }

}  // namespace Vorna
