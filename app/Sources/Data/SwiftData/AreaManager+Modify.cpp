/*
 * Edits single fields of a stored area and passes the result on. Reading the record, asking for
 * each field whether a later action already set it, writing and saving all happen in one closure
 * on the store, so no other save comes between check and write. The saved area then goes to the
 * cloud and last into "allAreas".
 */
#include "app/Sources/Data/Firebase/FirestoreClients/FirestoreClient.hpp"
#include "app/Sources/Data/Models/TaskKeys.hpp"
#include "app/Sources/Data/SwiftData/AreaDatabase.hpp"
#include "app/Sources/Data/SwiftData/FieldMoments.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"
#include "app/Sources/Data/SwiftData/SDArea.hpp"
#include "platform/Concurrency/Asio.hpp"
#include "platform/Dependencies/DependencyValues.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {

using ZelCore::Area;

Platform::Async<std::optional<Area>> AreaDatabase::modifyArea(std::string id, AreaChange change,
                                                             Platform::Date moment) const {
  const auto db = Platform::Dependency<SwiftDataKey>{}();
  const auto moments = Platform::Dependency<FieldMomentsKey>{}();
  // The references stay valid because the parameters and locals live in this coroutine, which
  // awaits the closure before going on.
  auto writing = db->run([&id, &change, moment, &moments](Platform::ModelContext& context) -> std::optional<Area> {
    auto records = context.fetch(Platform::FetchDescriptor<SDArea>(Platform::Property("id") == id));
    if (records.empty()) return std::nullopt;
    auto& record = records.front();
    Area area = record.toArea();
    bool changed = false;
    const auto apply = [&](const std::optional<std::string>& value, AreaChange::Field field, std::string& target) {
      // A field the change leaves empty never reaches the moment check, so its remembered moment
      // stays as it was. With a title remembered from 10:05, a save from 10:03 is refused and the
      // newer title stays.
      if (value && moments->admit("area", id, static_cast<int>(field), moment)) {
        target = *value;
        changed = true;
      }
    };
    apply(change.title, AreaChange::Field::title, area.title);
    apply(change.icon, AreaChange::Field::icon, area.icon);
    apply(change.color, AreaChange::Field::color, area.color);
    // A changed area waits for its upload like any other edit of it.
    if (changed) area.hadChanges = true;
    record.update(area);
    context.change(record);
    context.save();
    return record.toArea();
  });
  auto written = co_await std::move(writing);
  if (!written) co_return std::nullopt;
  auto uploading = Platform::Dependency<FirestoreClientKey>{}()->areaClient->uploadArea(*written);
  co_await std::move(uploading);
  Platform::Shared(SharedKeys::allAreas).upsert(*written);
  co_return written;
}

}  // namespace Vorna
