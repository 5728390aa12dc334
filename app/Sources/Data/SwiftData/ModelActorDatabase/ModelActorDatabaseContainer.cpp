#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabaseContainer.hpp"

#include <chrono>
#include <ctime>
#include <system_error>

#include <fmt/format.h>

#include "app/Sources/Data/Models/SharedKeys.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/StoreRecoveryFolderKey.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Persistence/PersistenceError.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

const Platform::Logger& logger() {
  static const Platform::Logger made("ModelActorDatabase");
  return made;
}

std::string timestamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

void moveFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (error) throw Platform::FileError(from, error.message());
}

}  // namespace

Platform::ModelContainer ModelActorDatabaseContainer::makeContainer(bool inMemory) {
  return Platform::ModelContainer(SDSchemaV1::schema(), inMemory ? Platform::ModelConfiguration::inMemory()
                                                                 : Platform::ModelConfiguration::onDisk(storeFile()));
}

std::filesystem::path ModelActorDatabaseContainer::storeFile() { return SharedKeys::appGroupFileURL("default.store"); }

std::optional<std::filesystem::path> ModelActorDatabaseContainer::moveStoreFilesAside() {
  const auto store = storeFile();
  std::error_code error;
  if (!std::filesystem::exists(store, error)) return std::nullopt;
  const auto base = store.parent_path() / fmt::format("{}.unopened-{}", store.filename().string(), timestamp());
  auto folder = base;
  for (int n = 2; std::filesystem::exists(folder, error); ++n) folder = fmt::format("{}-{}", base.string(), n);
  std::filesystem::create_directory(folder, error);
  if (error) throw Platform::FileError(folder, error.message());
  // The log file belongs with its store: a new store must never pick up the old one's log.
  moveFile(store, folder / store.filename());
  for (const char* suffix : {"-wal", "-shm"}) {
    const auto companion = std::filesystem::path(store.string() + suffix);
    if (std::filesystem::exists(companion, error)) moveFile(companion, folder / companion.filename());
  }
  return folder;
}

Platform::ModelContainer ModelActorDatabaseContainer::openLiveContainer(const ContainerMaker& make) {
  try {
    return make(false);
  } catch (const std::exception& error) {
    logger().error("Failed to create the live model container: {}", Platform::priv(error.what()));
  }
  try {
    const auto folder = moveStoreFilesAside();
    if (folder) {
      logger().notice("Moved the store that could not be opened to {}", Platform::priv(folder->string()));
      Platform::Shared notice{SharedKeys::storeRecoveryFolder};
      notice.set(folder->string());
    }
    auto container = make(false);
    logger().notice("Recovered the SwiftData store after moving the one that could not be opened aside");
    return container;
  } catch (const std::exception& error) {
    logger().fault("Failed to recover the SwiftData store: {}", Platform::priv(error.what()));
    throw;
  }
}

Platform::ModelContainer ModelActorDatabaseContainer::makePreviewContainer() {
  try {
    return makeContainer(true);
  } catch (const std::exception& error) {
    logger().fault("Failed to create the preview model container: {}", Platform::priv(error.what()));
    throw;
  }
}

Platform::ModelContainer ModelActorDatabaseContainer::makeTestContainer() {
  try {
    return makeContainer(true);
  } catch (const std::exception& error) {
    logger().fault("Failed to create the test model container: {}", Platform::priv(error.what()));
    throw;
  }
}

}  // namespace Vorna
