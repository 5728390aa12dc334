#pragma once

#include <optional>
#include <string>

#include "app/Sources/Data/SwiftData/AreaChange.hpp"
#include "core/Sources/Models/Area.hpp"
#include "platform/Base/Date.hpp"
#include "platform/Concurrency/AsyncFwd.hpp"
#include "platform/Log/LoggerFwd.hpp"
#include "platform/Shared/IdentifiedArray.hpp"

namespace Vorna {

// The area store: areas kept in step in the local store, "allAreas" and the cloud
// (`firestoreClient`'s areaClient). The built-in area "No Area" (id "noArea", index 0) is never
// stored and heads every loaded list; the user's areas are renumbered 1, 2, 3, … on every load.
// Every failure reaches the caller unchanged; nothing is rolled back. Keeps no state.
class AreaDatabase {
 public:
  const Platform::Logger logger{"AreaDatabase"};

  // Makers of new areas can be handed a store whose writes a test fails.
  AreaDatabase() = default;
  AreaDatabase(const AreaDatabase&) = default;
  virtual ~AreaDatabase() = default;

  // The built-in area, then the stored ones renumbered by index. Each area whose index changed
  // is written back, uploaded and replaced in "allAreas" on the way; a stored "noArea" is
  // removed. The result itself is not published.
  [[nodiscard]] Platform::Async<Platform::IdentifiedArray<ZelCore::Area>> fetchAllAreas() const;
  // The stored area with that id, or nothing; the store's error is thrown.
  [[nodiscard]] Platform::Async<std::optional<ZelCore::Area>> fetchArea(std::string id) const;
  // A stored id: updateArea. Otherwise, after the area limit (WorkspaceLimitError, nothing
  // written), stored as given, uploaded and appended to "allAreas".
  [[nodiscard]] virtual Platform::Async<void> addArea(ZelCore::Area area) const;
  // Saves (marked changed), uploads, then replaces or appends in "allAreas".
  [[nodiscard]] Platform::Async<void> updateArea(ZelCore::Area area) const;
  // Changes the fields `change` names on the stored area in one turn of the store, each unless a
  // later action (by `moment`) already set it; then the cloud and "allAreas" as updateArea does.
  // The written area, or nothing for an unknown id (AreaManager+Modify.cpp).
  [[nodiscard]] Platform::Async<std::optional<ZelCore::Area>> modifyArea(std::string id, AreaChange change,
                                                                        Platform::Date moment) const;
  // Deletes the area, locally and in the cloud, with every project filed under it.
  [[nodiscard]] Platform::Async<void> deleteArea(std::string id) const;
  // An area from the cloud: stored (inserted or updated) and set in "allAreas"; no limit, no upload.
  [[nodiscard]] Platform::Async<void> applyRemoteArea(ZelCore::Area area) const;
  // The local wipe: every stored area (saved), then "allAreas" emptied.
  [[nodiscard]] Platform::Async<void> deleteAllAreas() const;
  // Loads the areas (which uploads the stored ones) and uploads every element, built-in included.
  [[nodiscard]] Platform::Async<void> syncLocalChanges() const;

  static constexpr const char* noAreaID = "noArea";
  // "No Area" in the platform's standard blue.
  static ZelCore::Area builtInArea();
};

}  // namespace Vorna
