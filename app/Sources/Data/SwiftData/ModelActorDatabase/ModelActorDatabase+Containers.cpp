/*
 * Builds the database in three settings and hands each to the dependency key. The live store is
 * opened once and shared by the process, while a preview or test request builds a new one. A live
 * store that cannot be opened ends in an exception passed to the caller or in a logged abort.
 */
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabase.hpp"

#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabaseContainer.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/StoreUnavailableError.hpp"
#include "platform/Log/Logger.hpp"

#include <cstdlib>
#include <exception>
#include <mutex>

namespace Vorna {

std::shared_ptr<ModelActorDatabase> ModelActorDatabase::makeLiveContainer() {
  try {
    return std::make_shared<ModelActorDatabase>(ModelActorDatabaseContainer::openLiveContainer());
  } catch (const StoreUnavailableError&) {
    throw;  // the program tells the user and ends; the store stays as it is
  } catch (const std::exception& error) {
    const Platform::Logger logger("ModelActorDatabase");
    logger.fault("Failed to create the app's model container: {}", Platform::pub(error.what()));
    // abort runs no destructors or exit handlers, so messages still buffered would be lost without
    // this flush.
    Platform::flushLogs();
    std::abort();
  }
}

std::shared_ptr<ModelActorDatabase> ModelActorDatabase::makePreviewContainer() {
  return std::make_shared<ModelActorDatabase>(ModelActorDatabaseContainer::makePreviewContainer());
}

std::shared_ptr<ModelActorDatabase> ModelActorDatabase::makeTestContainer() {
  return std::make_shared<ModelActorDatabase>(ModelActorDatabaseContainer::makeTestContainer());
}

// One store actor per process: the file has one container, and the container one context.
SwiftDataKey::Value SwiftDataKey::liveValue() {
  static std::once_flag once;
  static Value shared;
  // If opening throws, call_once leaves the flag unset and the next call tries again.
  std::call_once(once, [] { shared = ModelActorDatabase::makeLiveContainer(); });
  return shared;
}

SwiftDataKey::Value SwiftDataKey::previewValue() { return ModelActorDatabase::makePreviewContainer(); }

SwiftDataKey::Value SwiftDataKey::testValue() { return ModelActorDatabase::makeTestContainer(); }

}  // namespace Vorna
