#include "app/Sources/Data/Firebase/FirestoreClients/AreaFirestoreClient.hpp"

#include "app/Sources/Data/Firebase/FirestoreClients/RecordDocument.hpp"
#include "app/Sources/Data/Firebase/FirestoreClients/SyncedRecordClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/DataManager.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/SwiftDataKey.hpp"
#include "app/Sources/Data/SwiftData/SDArea.hpp"
#include "platform/Base/Json.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

namespace {

// A document of "areas": the area's own keys, colour, icon and title sealed. The built-in "noArea"
// is never uploaded, and a cloud document of that id is ignored.
struct AreaTraits {
  using Record = ZelCore::Area;
  using Stored = SDArea;
  static constexpr const char* collection = "areas";
  static constexpr const char* category = "AreaFirestoreClient";
  static constexpr const char* noun = "area";
  // Without a recovery code an upload writes nothing and the pull answers an empty list.
  static constexpr bool noCodeIsQuiet = true;

  static Platform::Cloud::Map encode(const Record& area) { return RecordDocument::fields(area.toJson(), {}); }
  static Record decode(const Platform::Cloud::Map& fields) { return Record::decode(RecordDocument::record(fields, {})); }
  // Every upload seals the three texts, whatever the flag says.
  static void seal(Record& area, const std::string& code) {
    area.isEncrypted = false;
    area.encryptFields(code);
  }
  static void open(Record& area, const std::string& code) { area.decryptFields(code); }
  static bool isSealed(const Record& area) { return area.isEncrypted; }
  static bool neverSynced(const std::string& id) { return id == AreaDatabase::noAreaID; }
  // An area still waiting for its upload is kept.
  static bool spared(const Record& area) { return area.hadChanges; }

  static Record fromLocal(const Record& record) { return record; }
  static Platform::Async<Platform::IdentifiedArray<Record>> fetchAll() {
    return Platform::Dependency<DataManagerKey>{}().areaDB->fetchAllAreas();
  }
  static Platform::Async<void> applyRemote(Record area) {
    return Platform::Dependency<DataManagerKey>{}().areaDB->applyRemoteArea(std::move(area));
  }
  static constexpr const auto& shown = SharedKeys::allAreas;  // what the windows show of the kind
};

using Areas = SyncedRecordClient<AreaTraits>;

class LiveAreaClient final : public AreaFirestoreClient {
 public:
  Platform::Async<void> uploadArea(ZelCore::Area area) const override { return Areas::upload(std::move(area)); }
  Platform::Async<void> uploadIndex(std::string id, std::int64_t index) const override {
    if (AreaTraits::neverSynced(id)) co_return;
    auto writing = CloudDocuments::setIndexWhereHeld(AreaTraits::collection, std::move(id), index);
    co_await std::move(writing);
  }
  Platform::Async<void> deleteArea(std::string id) const override { return Areas::remove(std::move(id)); }
  Platform::Async<std::optional<Platform::Cloud::Registration>> startListening() const override {
    return Areas::listen();
  }
  Platform::Async<void> syncAreas() const override { return Areas::sync(); }
  Platform::Async<std::vector<ZelCore::Area>> fetchAreas() const override { return Areas::fetchAll(); }
};

}  // namespace

Platform::Async<std::vector<ZelCore::Area>> AreaFirestoreClient::fetchAreas() const {
  co_return std::vector<ZelCore::Area>{};
}

std::shared_ptr<AreaFirestoreClient> AreaFirestoreClient::live() { return std::make_shared<LiveAreaClient>(); }

}  // namespace Vorna
