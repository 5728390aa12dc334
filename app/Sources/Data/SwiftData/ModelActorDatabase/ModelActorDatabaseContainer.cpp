/*
 * Opens the on-disk store at launch and, when the file proves damaged, sets it aside and starts
 * with an empty one. openLiveContainer drives this: a first make, then isDamage to choose between
 * giving up and recovering, then moveStoreFilesAside and a second make. Both makes and the move go
 * through callables passed in, while storeFile alone decides the path. Preview and test containers
 * skip recovery and log a failure before passing it on.
 */
#include "app/Sources/Data/SwiftData/ModelActorDatabase/ModelActorDatabaseContainer.hpp"

#include <chrono>
#include <ctime>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "app/Sources/Data/Models/SharedFileLocations.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/StoreRecoveryFolderKey.hpp"
#include "app/Sources/Data/SwiftData/ModelActorDatabase/StoreUnavailableError.hpp"
#include "app/Sources/Data/SwiftData/SDSchemaV1.hpp"
#include "platform/Base/AtomicFile.hpp"
#include "platform/Log/Logger.hpp"
#include "platform/Persistence/PersistenceError.hpp"
#include "platform/Shared/Shared.hpp"

namespace Vorna {
namespace {

const Platform::Logger& logger() {
  // Built on the first call and shared after that; C++ makes this initialisation thread-safe.
  static const Platform::Logger made("ModelActorDatabase");
  return made;
}

// Local time to the second, always 15 characters for a four-digit year. Two calls can give the
// same text, so moveStoreFilesAside must still check for a taken name.
std::string timestamp() {
  const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Only damage is recovered from by moving the store aside: a file that is no store of this
// program, or a corrupt one. Everything else (a lock, permissions, a full disk, a newer schema, a
// log without its store) would hide a healthy store behind an empty one.
bool isDamage(const Platform::PersistenceError& error) {
  return error.kind() == Platform::PersistenceError::Kind::notAStore ||
         error.kind() == Platform::PersistenceError::Kind::schemaMismatch;
}

}  // namespace

Platform::ModelContainer ModelActorDatabaseContainer::makeContainer(bool inMemory) {
  // Only the chosen branch is evaluated, so an in-memory container never asks for the store's
  // path.
  return Platform::ModelContainer(SDSchemaV1::schema(), inMemory ? Platform::ModelConfiguration::inMemory()
                                                                 : Platform::ModelConfiguration::onDisk(storeFile()));
}

// Shared by makeContainer and moveStoreFilesAside, so the file moved aside is the one that failed
// to open.
std::filesystem::path ModelActorDatabaseContainer::storeFile() { return SharedKeys::appGroupFileURL("default.store"); }

void ModelActorDatabaseContainer::renameFile(const std::filesystem::path& from, const std::filesystem::path& to) {
  std::error_code error;
  std::filesystem::rename(from, to, error);
  if (error) throw Platform::FileError(from, error.message());
}

std::optional<std::filesystem::path> ModelActorDatabaseContainer::moveStoreFilesAside(const FileMover& move) {
  const auto store = storeFile();
  std::error_code error;
  // Without a store file nothing moves, even if companions remain.
  if (!std::filesystem::exists(store, error)) return std::nullopt;
  // Beside the store, so the renames stay within one directory tree and need no copying.
  const auto base = store.parent_path() / fmt::format("{}.unopened-{}", store.filename().string(), timestamp());
  auto folder = base;
  // A taken name gets "-2", then "-3", so an earlier rescued store is never mixed with this one.
  for (int n = 2; std::filesystem::exists(folder, error); ++n) folder = fmt::format("{}-{}", base.string(), n);
  std::filesystem::create_directory(folder, error);
  if (error) throw Platform::FileError(folder, error.message());

  // All or nothing, companions first: the log belongs with its store, and a store that left
  // without its log would open as an older store (or SQLite would delete the log). A failed move
  // puts back what had moved.
  std::vector<std::filesystem::path> files;
  for (const char* suffix : {"-wal", "-shm"}) {
    const auto companion = std::filesystem::path(store.string() + suffix);
    if (std::filesystem::exists(companion, error)) files.push_back(companion);
  }
  files.push_back(store);
  std::vector<std::filesystem::path> moved;
  try {
    for (const auto& file : files) {
      move(file, folder / file.filename());
      // Recorded only after the move returned, so the file whose move failed is not put back.
      moved.push_back(file);
    }
  } catch (...) {
    bool restored = true;
    // Newest first: if the store's own move fails after both companions went, "-shm" returns, then
    // "-wal".
    for (auto file = moved.rbegin(); file != moved.rend(); ++file) {
      try {
        move(folder / file->filename(), *file);
      } catch (const std::exception& backError) {
        // Logged, not thrown, so the remaining files still get their turn and the caller sees the
        // original failure.
        restored = false;
        logger().fault("Failed to move {} back after a failed move: {}", Platform::priv(file->string()),
                       Platform::priv(backError.what()));
      }
    }
    // After a failed put-back the folder still holds a file, so it stays.
    if (restored) std::filesystem::remove(folder, error);
    throw;
  }
  return folder;
}

Platform::ModelContainer ModelActorDatabaseContainer::openLiveContainer(const ContainerMaker& make, const FileMover& move) {
  try {
    return make(false);
  } catch (const Platform::PersistenceError& error) {
    if (!isDamage(error)) {
      logger().error("The store cannot be opened and was left where it is: {}", Platform::priv(error.what()));
      throw StoreUnavailableError(error.description());
    }
    logger().error("Failed to create the live model container: {}", Platform::priv(error.what()));
  } catch (const std::exception& error) {
    logger().error("The store cannot be opened and was left where it is: {}", Platform::priv(error.what()));
    throw StoreUnavailableError(error.what());
  }
  // Reached only for damage; each other exception caught above has already left as
  // StoreUnavailableError.
  try {
    const auto folder = moveStoreFilesAside(move);
    if (folder) {
      logger().notice("Moved the store that could not be opened to {}", Platform::priv(folder->string()));
      // Set before the second make, so the folder is recorded even if that make fails.
      Platform::Shared notice{SharedKeys::storeRecoveryFolder};
      notice.set(folder->string());
    }
    // Tried once. A failure here leaves the old store in its new folder and reaches the caller
    // unchanged, not as StoreUnavailableError.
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
